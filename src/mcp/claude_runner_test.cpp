/*
 * Tests run_claude_with_timeout and claude_version against a fake claude shell script that
 * FakeClaude puts first on PATH. Each case builds the fake, calls through run, which allows ten
 * seconds, and compares the text that comes back. The cases cover trimming of the version, output
 * kept whatever the exit status, argument order, and reading past a pipe buffer on both streams.
 * They also cover a time-out after which the child keeps running until it ends and is reaped.
 */
#include "mcp/claude_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "mcp/fake_claude.h"

namespace morvane {
namespace {

using testing::FakeClaude;
using testing::NoClaude;
using testing::TempDir;
using namespace std::chrono_literals;

const std::string kVersionArgs[] = {"--version"};

// Ten seconds is only an upper bound, so a slow machine does not fail the fast cases.
std::optional<std::string> run(std::span<const std::string> args = kVersionArgs) {
  return run_claude_with_timeout(args, 10s);
}

// Polls `done` for up to ten seconds.
template <class Done>
bool eventually(Done done) {
  // 1000 polls of 10 ms each give the ten seconds.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(ClaudeVersion, AnswersTheTrimmedOutputOrNotFound) {
  struct Case {
    const char* script;
    const char* version;
  };
  const Case cases[] = {
      {"echo '2.1.0 (Claude Code)'", "2.1.0 (Claude Code)"},
      {"printf '\\r\\n  2.1.0\\r\\n'", "2.1.0"},
      {"printf ' first\\n second \\n'", "first\n second"},
      {"printf '\\342\\200\\203 2.1.0 \\342\\200\\250'", "2.1.0"},  // U+2003, U+2028
      {"echo '2.1.0'; exit 1", "2.1.0"},
      {"printf ' \\n\\t\\n'", "not found"},
      {"true", "not found"},
      {"echo 'claude: broken' >&2; exit 1", "not found"},
  };
  for (const auto& c : cases) {
    FakeClaude claude(c.script);
    EXPECT_EQ(claude_version(), c.version) << c.script;
  }
}

TEST(ClaudeVersion, NotFoundWhenClaudeIsMissing) {
  NoClaude none;
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(claude_version(), "not found");
}

TEST(RunClaude, OutputIsTextWhateverTheStatus) {
  struct Case {
    const char* script;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"echo out; echo err >&2; exit 1", "out\n"},
      {"echo 'only errors' >&2", ""},
      {"printf 'a\\377b\\n'", "a\uFFFDb\n"},
      // Standard input is at its end at once: `read` fails instead of waiting.
      {"read line; echo \"read=$?\"", "read=1\n"},
  };
  for (const auto& c : cases) {
    FakeClaude claude(c.script);
    EXPECT_EQ(run(), c.out) << c.script;
  }
}

TEST(RunClaude, PassesTheArgumentsInOrder) {
  FakeClaude claude(R"(printf '[%s]' "$@")");
  const std::string args[] = {"mcp", "list"};
  EXPECT_EQ(run(args), "[mcp][list]");
}

TEST(RunClaude, ReadsMoreThanAPipeBufferFromBothStreams) {
  // Both streams get 1,100,000 bytes, more than a pipe holds, so both must be drained while the
  // child runs. Only the x bytes of standard output come back.
  FakeClaude claude("head -c 1100000 /dev/zero | tr '\\0' x; head -c 1100000 /dev/zero >&2");
  const auto out = run();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 1100000u);
  EXPECT_EQ(out->find_first_not_of('x'), std::string::npos);
}

TEST(RunClaudeWithTimeout, GivesUpWithoutStoppingTheChild) {
  TempDir state;
  const std::string dir = state.path().string();
  FakeClaude claude("if [ \"$1\" = slow ]; then echo $$ > '" + dir +
                    "/pid'; sleep 1; echo late; touch '" + dir + "/done'; else echo quick; fi");
  const std::string slow[] = {"slow"};
  // The slow branch sleeps one second, far past the 100 ms wait, so no answer comes.
  EXPECT_EQ(run_claude_with_timeout(slow, 100ms), std::nullopt);

  // A later call has its own channel: it gets its own answer, never the late one.
  const std::string quick[] = {"quick"};
  EXPECT_EQ(run(quick), "quick\n");

  // The child was left to run to its end, and its worker then reaped it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(state / "done"); }));
  const pid_t pid = std::stoi(testing::read_text(state / "pid"));
  // kill with signal 0 fails with ESRCH only once no such process exists, zombies included, which
  // shows the child was reaped.
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) == -1 && errno == ESRCH; }));
}

}  // namespace
}  // namespace morvane
