/*
 * Runs dispatch_command and command_lane end to end inside a temporary home used as the working
 * directory, with a fake `claude`. The call helper records whether a name was handled, how many
 * times the responder ran and what it got. That lets tests check both the not-found path, which
 * gives no answer at all, and the exactly-once answer.
 */
#include "lib/dispatch_command.h"

#include <gtest/gtest.h>

#include "testing/fake_claude.h"

namespace morvane {
namespace {

using nlohmann::json;
using testing::FakeClaude;
using testing::FakeReply;
using testing::NoClaude;
using testing::ScopedCwd;
using testing::TempHome;
using testing::write_file;

struct Call {
  bool handled = false;
  int answers = 0;
  // Starts as an error so that a responder that never ran cannot look like a success.
  Result<std::string> answer = fail("no answer");
};

Call call(std::string_view name, const Payload& payload = json::object()) {
  Call c;
  // The lambda captures c by reference; dispatch_command answers on the calling thread, so c is
  // filled before it is returned.
  c.handled = dispatch_command(name, payload, [&](Result<std::string> answer) {
    ++c.answers;
    c.answer = std::move(answer);
  });
  return c;
}

// An empty home, the program started in it, and a `claude` that reports one
// server and its version.
class DispatchCommand : public ::testing::Test {
 protected:
  TempHome home_;
  // Declared after home_ so the directory exists before the working directory moves into it;
  // destruction runs in reverse, restoring the directory before the home goes.
  ScopedCwd cwd_{home_.path()};
  // The reply line is what list_mcp turns into the single server entry expected below, and the
  // second text is the version.
  FakeClaude claude_{FakeReply{.out = "files: npx files - ✓ Connected\n"}, "2.1.0 (Claude Code)\n"};
};

TEST_F(DispatchCommand, OnlyExactNamesAreRecognised) {
  for (const char* name : {"Scan_skills", "scan_skills ", " scan_skills", "scan", "scan_skills_",
                           "", "LIST_MCP", "health_check\n", "claude-version"}) {
    const Call c = call(name);
    EXPECT_FALSE(c.handled) << name;
    EXPECT_EQ(c.answers, 0) << name;
  }
  // The explicit length keeps the trailing zero byte, so the name differs from list_mcp and must
  // not match.
  EXPECT_FALSE(call(std::string_view("list_mcp\0", 9)).handled);
  EXPECT_EQ(command_not_found_text("scan_skills "), "Command scan_skills  not found");
}

// The commands that read or write the profiles file, or launch what it holds,
// take turns; the catalogue reads run beside them.
TEST(CommandLane, ProfileFileCommandsAreOrderedAndCatalogueReadsRunBeside) {
  const std::pair<const char*, CommandLane> lanes[] = {
      {"list_profiles", CommandLane::kOrdered},    {"save_profile", CommandLane::kOrdered},
      {"delete_profile", CommandLane::kOrdered},   {"launch_agent", CommandLane::kOrdered},
      {"scan_skills", CommandLane::kBeside},       {"list_mcp", CommandLane::kBeside},
      {"health_check", CommandLane::kBeside},      {"claude_version", CommandLane::kBeside},
      {"preflight_workdir", CommandLane::kBeside},
  };
  for (const auto& [name, lane] : lanes) EXPECT_EQ(command_lane(name), lane) << name;
  for (const char* name : {"", "scan", "Save_profile", "launch_agent "}) {
    EXPECT_EQ(command_lane(name), std::nullopt) << name;
  }
}

TEST_F(DispatchCommand, CatalogueCommandsAnswerOnceAndIgnoreTheirArguments) {
  const std::pair<const char*, std::string> expected[] = {
      {"scan_skills", "[]"},
      {"health_check", "[]"},
      {"claude_version", "\"2.1.0 (Claude Code)\""},
      {"list_mcp",
       R"([{"name":"files","endpoint":"npx files","transport":"stdio","status":"connected",)"
       R"("managed":false,"scope":"—","tools":null}])"},
  };
  // An array, a JSON null (json()) and raw bytes must all give the same answer, since catalogue
  // bodies never read their payload.
  const Payload payloads[] = {json::object(), json{{"id", 7}, {"profile", nullptr}}, json::array(),
                              json(), RawBytes{"\x00\xff"}};
  for (const auto& [name, answer] : expected) {
    for (const Payload& payload : payloads) {
      const Call c = call(name, payload);
      EXPECT_TRUE(c.handled) << name;
      EXPECT_EQ(c.answers, 1) << name;
      EXPECT_EQ(c.answer, answer) << name;
    }
  }
}

TEST_F(DispatchCommand, ClaudeVersionIsAStringWhenClaudeIsMissing) {
  // While none lives, claude counts as absent: the version is still a JSON string and the server
  // list is empty.
  NoClaude none;
  EXPECT_EQ(call("claude_version").answer, "\"not found\"");
  EXPECT_EQ(call("list_mcp").answer, "[]");
}

TEST_F(DispatchCommand, HealthCheckReportsTheScannedSkills) {
  for (const char* root : {".claude/skills/deploy", "proj/.claude/skills/deploy"}) {
    write_file(home_ / root / "SKILL.md",
               "---\nname: deploy\ndescription: Deploys the app to staging when asked to ship.\n"
               "---\nBody\n");
  }
  // With proj holding .git and set as the working directory, the second skill counts in the
  // project scope, as the expected detail shows.
  std::filesystem::create_directories(home_ / "proj" / ".git");
  ScopedCwd in_project(home_ / "proj");
  const auto answer = json::parse(call("health_check").answer.value());
  ASSERT_EQ(answer.size(), 1u) << answer.dump();
  EXPECT_EQ(answer[0]["title"], "Skill name collision \u2014 deploy");
  EXPECT_EQ(answer[0]["detail"],
            "Defined in 2 scopes (personal, project). 'project' wins, the rest are ignored.");
}

}  // namespace
}  // namespace morvane
