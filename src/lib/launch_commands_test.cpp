/*
 * Drives the launch commands through dispatch_command with JSON argument text and checks the
 * answer of each call, as success JSON or error text. CommandHome builds a temporary home, a work
 * directory and a separate current directory. It puts a fake terminal alone on PATH, so a launch
 * ends by writing a file. The tests check that preflight_workdir labels the files it finds and
 * that launch_agent checks id, workdirOverride and confirmed before any launch. They also check
 * that a launch is refused, or recorded under .morvane/launch, depending on trust and the working
 * directory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "lib/dispatch_command.h"
#include "profiles/profile_store.h"
#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

// The one answer of a call: the success JSON, or the error text.
struct Answer {
  bool ok = false;
  std::string text;
  bool operator==(const Answer&) const = default;
};

// Lets gtest print an Answer in a failed EXPECT_EQ, as ok or error followed by its text.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.ok ? "ok " : "error ") << a.text;
}

// Parses the argument text as JSON, wraps it as the payload and dispatches it. The callback stores
// the result, so if the callback never runs the returned Answer stays at its default, an error
// with empty text.
Answer call(std::string_view name, std::string_view args) {
  Answer answer;
  const bool handled =
      dispatch_command(name, Payload(json::parse(args)), [&](Result<std::string> r) {
        answer = r ? Answer{true, *r} : Answer{false, r.error()};
      });
  EXPECT_TRUE(handled) << name;
  return answer;
}

// A temp home whose only terminal is a fake that writes a file and ends.
struct CommandHome {
  TempHome home;
  TempDir work;
  TempDir elsewhere;
  // PATH holds only the home's bin directory for the object's life, so the fake terminal written
  // there is the one that is found.
  ScopedEnv path{"PATH", (home / "bin").string()};
  // The current directory is moved to a directory apart from both home and work for the test's
  // life.
  ScopedCwd cwd{elsewhere.path()};

  CommandHome() { testing::write_fake_terminal(home / "bin"); }
  ~CommandHome() {
    // Members are destroyed after this body, so the home still exists here. When a launch was
    // recorded, this waits up to 500 × 20 ms = 10 s for the fake terminal's started.txt before the
    // directories go away.
    for (int i = 0; i < 500 && has_runs() && !fs::exists(home / "bin/started.txt"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // A launch leaves .morvane/launch under the home; the tests use its presence to tell whether
  // anything ran.
  bool has_runs() const { return fs::exists(home / ".morvane/launch"); }
  // Builds launch_agent arguments with the work directory as the override, quoted and escaped by
  // dump(). The argument `more` must start with a comma, e.g. ,"confirmed":false gives
  // {"id":"mine","workdirOverride":"<work>","confirmed":false}.
  std::string args(std::string_view id, std::string_view more) const {
    return R"({"id":")" + std::string(id) + R"(","workdirOverride":)" +
           json(work.path().string()).dump() + std::string(more) + "}";
  }
};

TEST(LaunchCommands, PreflightAnswersTheLabels) {
  TempDir dir;
  // An empty directory has no labels, so the answer is the empty JSON array.
  EXPECT_EQ(call("preflight_workdir", json{{"workdir", dir.path().string()}}.dump()),
            (Answer{true, "[]"}));
  write_file(dir / "CLAUDE.md", "");
  write_file(dir / ".mcp.json", "");
  // With both files present, both labels come back in this order; .mcp.json is labelled Project
  // MCP.
  EXPECT_EQ(call("preflight_workdir", json{{"workdir", dir.path().string()}}.dump()),
            (Answer{true, R"(["CLAUDE.md","Project MCP"])"}));
  // A missing workdir is refused by the argument reader before the command body runs.
  EXPECT_EQ(call("preflight_workdir", "{}"),
            (Answer{false,
                    "invalid args `workdir` for command `preflight_workdir`: command "
                    "preflight_workdir missing required key workdir"}));
}

TEST(LaunchCommands, ArgumentsAreReadInOrderBeforeAnythingRuns) {
  CommandHome h;
  const std::string missing_confirmed =
      "invalid args `confirmed` for command `launch_agent`: command launch_agent missing "
      "required key confirmed";
  // A null workdirOverride is accepted, so the first complaint is the absent confirmed key.
  EXPECT_EQ(call("launch_agent", R"({"id":"tmpl-debug","workdirOverride":null})"),
            (Answer{false, missing_confirmed}));
  // A wrong id type is reported even though confirmed is also absent, so id is checked first.
  EXPECT_EQ(call("launch_agent", R"({"id":7})"),
            (Answer{false,
                    "invalid args `id` for command `launch_agent`: invalid type: integer "
                    "`7`, expected a string"}));
  EXPECT_EQ(call("launch_agent", R"({"id":"x","workdirOverride":1,"confirmed":true})"),
            (Answer{false,
                    "invalid args `workdirOverride` for command `launch_agent`: invalid "
                    "type: integer `1`, expected a string"}));
  EXPECT_EQ(call("launch_agent", R"({"id":"x","confirmed":"yes"})"),
            (Answer{false,
                    "invalid args `confirmed` for command `launch_agent`: invalid type: "
                    "string \"yes\", expected a boolean"}));
  // With well-formed arguments, an unknown id fails at the profile lookup.
  EXPECT_EQ(call("launch_agent", R"({"id":"nowhere","confirmed":false})"),
            (Answer{false, "Profile not found: nowhere"}));
  // None of the refused calls left a launch record.
  EXPECT_FALSE(h.has_runs());
}

TEST(LaunchCommands, LaunchesATemplateBeforeAStoredProfileOfTheSameId) {
  CommandHome h;
  for (const char* skill : {"systematic-debugging", "bugfix"}) {
    write_file(h.home / ".claude/skills" / skill / "SKILL.md",
               std::string("---\nname: ") + skill + "\ndescription: A skill for tests.\n---\n");
  }
  // The stored profile shares the template's id. The launch below reports claude, not this
  // profile's codex, so the built-in template is the one taken.
  Loadout stored{.id = "tmpl-debug", .name = "Mine", .agent = "codex"};
  ASSERT_TRUE(save_profile(stored));

  // The template has no working directory of its own.
  EXPECT_EQ(call("launch_agent", R"({"id":"tmpl-debug","workdirOverride":"","confirmed":false})"),
            (Answer{false, "No working directory set."}));
  // The same template with the work directory given launches even unconfirmed. The answer is a
  // JSON string naming the agent and the directory.
  const Answer launched = call("launch_agent", h.args("tmpl-debug", R"(,"confirmed":false)"));
  EXPECT_EQ(launched, (Answer{true, json("claude launched in " + h.work.path().string()).dump()}));
}

TEST(LaunchCommands, LaunchesASavedLoadout) {
  CommandHome h;
  Loadout stored{
      .id = "mine", .name = "Mine", .agent = "codex", .prompt = "go", .skip_perms = true};
  ASSERT_TRUE(save_profile(stored));
  write_file(h.work / "CLAUDE.md", "");
  // With CLAUDE.md in the work directory and a profile that skips permissions, the unconfirmed
  // launch is refused with a Trust required message and runs nothing.
  const Answer refused = call("launch_agent", h.args("mine", R"(,"confirmed":false)"));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.text.starts_with("Trust required: ")) << refused.text;
  EXPECT_FALSE(h.has_runs());
  // Confirmed, the same call launches the profile's own agent, codex, and records the run.
  EXPECT_EQ(call("launch_agent", h.args("mine", R"(,"confirmed":true)")),
            (Answer{true, json("codex launched in " + h.work.path().string()).dump()}));
  EXPECT_TRUE(h.has_runs());
}

}  // namespace
}  // namespace morvane
