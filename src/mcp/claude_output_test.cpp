// What the runner makes of a `claude` that prints fixed bytes: the same on
// every system (the fake is a sh script here and a .cmd file on Windows).
#include <gtest/gtest.h>

#include <string>

#include "mcp/claude_runner.h"
#include "platform/process.h"
#include "testing/fake_claude.h"

namespace morvane {
namespace {

using testing::FakeClaude;
using testing::FakeReply;
using testing::NoClaude;
using namespace std::chrono_literals;

const std::string kVersionArgs[] = {"--version"};

// A bound on the wait, not a measure of it: under Wine a fake claude.cmd
// writing two megabytes through cmd takes seconds on a busy machine.
std::optional<std::string> run() { return run_claude_with_timeout(kVersionArgs, 60s); }

TEST(ClaudeVersion, AnswersTheTrimmedOutputOrNotFound) {
  struct Case {
    FakeReply reply;
    const char* version;
  };
  const Case cases[] = {
      {{.out = "2.1.0 (Claude Code)\n"}, "2.1.0 (Claude Code)"},
      {{.out = "\r\n  2.1.0\r\n"}, "2.1.0"},
      {{.out = " first\n second \n"}, "first\n second"},
      {{.out = "\u2003 2.1.0 \u2028"}, "2.1.0"},
      {{.out = "2.1.0\n", .exit_code = 1}, "2.1.0"},
      {{.out = " \n\t\n"}, "not found"},
      {{}, "not found"},
      {{.err = "claude: broken\n", .exit_code = 1}, "not found"},
  };
  for (const auto& c : cases) {
    FakeClaude claude(c.reply);
    EXPECT_EQ(claude_version(), c.version) << c.reply.out;
  }
}

TEST(ClaudeVersion, NotFoundWhenClaudeIsMissing) {
  NoClaude none;
  // No output at all: nothing here; on Windows cmd itself runs, and its
  // complaint goes to standard error.
  EXPECT_EQ(run().value_or(""), "");
  EXPECT_EQ(claude_version(), "not found");
}

TEST(RunClaude, OutputIsTextWhateverTheStatus) {
  struct Case {
    FakeReply reply;
    std::string out;
  };
  const Case cases[] = {
      {{.out = "out\n", .err = "err\n", .exit_code = 1}, "out\n"},
      {{.err = "only errors\n"}, ""},
      {{.out = "a\xff"
               "b\n"},
       "a\uFFFDb\n"},
  };
  for (const auto& c : cases) {
    FakeClaude claude(c.reply);
    EXPECT_EQ(run(), c.out) << c.reply.out;
  }
}

TEST(RunClaude, ReadsMoreThanAPipeBufferFromBothStreams) {
  FakeClaude claude(FakeReply{.out = std::string(1100000, 'x'), .err = std::string(1100000, 'e')});
  const auto out = run();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 1100000u);
  EXPECT_EQ(out->find_first_not_of('x'), std::string::npos);
}

// The limits the runner sets, on every system's way of reading the pipes.
TEST(CaptureToolOutput, StopsAtTheOutputBoundAndTheDeadline) {
  FakeClaude claude(FakeReply{.out = std::string(100000, 'x')});
  const std::string args[] = {"mcp", "list"};
  const auto whole = platform::capture_tool_output("claude", args, {.max_output = 100000});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 100000u);
  EXPECT_EQ(platform::capture_tool_output("claude", args, {.max_output = 99999}), std::nullopt);
  EXPECT_EQ(
      platform::capture_tool_output("claude", args, {.deadline = std::chrono::steady_clock::now()}),
      std::nullopt);
}

}  // namespace
}  // namespace morvane
