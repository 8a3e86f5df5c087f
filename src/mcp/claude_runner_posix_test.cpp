#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "mcp/claude_runner.h"
#include "mcp/mcp_list.h"
#include "testing/fake_claude.h"

namespace morvane {
namespace {

using testing::FakeClaude;
using testing::TempDir;
using namespace std::chrono_literals;

const std::string kVersionArgs[] = {"--version"};

std::optional<std::string> run(std::span<const std::string> args = kVersionArgs) {
  return run_claude_with_timeout(args, 10s);
}

// Polls `done` for up to ten seconds.
template <class Done>
bool eventually(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// What a fixed reply gives is tested on every system in claude_output_test.cpp;
// these need a shell: the arguments, standard input and a slow child.
TEST(RunClaude, NothingWhenClaudeIsMissing) {
  testing::NoClaude none;
  EXPECT_EQ(run(), std::nullopt);
}

TEST(RunClaude, StandardInputIsAtItsEnd) {
  // `read` fails at once instead of waiting.
  FakeClaude claude("read line; echo \"read=$?\"");
  EXPECT_EQ(run(), "read=1\n");
}

TEST(RunClaude, PassesTheArgumentsInOrder) {
  FakeClaude claude(R"(printf '[%s]' "$@")");
  const std::string args[] = {"mcp", "list"};
  EXPECT_EQ(run(args), "[mcp][list]");
}

TEST(RunClaudeWithTimeout, GivesUpWithoutStoppingTheChild) {
  TempDir state;
  const std::string dir = state.path().string();
  FakeClaude claude("if [ \"$1\" = slow ]; then echo $$ > '" + dir + "/pid'; sleep 1; touch '" +
                    dir + "/done'; echo late; else echo quick; fi");
  const std::string slow[] = {"slow"};
  EXPECT_EQ(run_claude_with_timeout(slow, 100ms), std::nullopt);

  // A later call has its own channel: it gets its own answer, never the late one.
  const std::string quick[] = {"quick"};
  EXPECT_EQ(run(quick), "quick\n");

  // The child was left to run to its end (its late line meets a closed
  // pipe), and its worker then reaped it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(state / "done"); }));
  const pid_t pid = std::stoi(testing::read_text(state / "pid"));
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) == -1 && errno == ESRCH; }));
}

TEST(RunClaude, OutputPastTheBoundIsNoAnswer) {
  // 16 MiB exactly is kept whole; one byte more is no answer.
  const std::string print = "head -c " + std::to_string(MAX_CLI_OUTPUT_BYTES) + " /dev/zero";
  FakeClaude claude("if [ \"$1\" = more ]; then " + print + "; echo; else " + print + "; fi");
  const std::string exact[] = {"exact"};
  const auto out = run(exact);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), MAX_CLI_OUTPUT_BYTES);
  const std::string more[] = {"more"};
  EXPECT_EQ(run(more), std::nullopt);
}

TEST(RunClaudeWithTimeout, StopsReadingARunawayAtTheTimeOut) {
  TempDir state;
  const std::string dir = state.path().string();
  // Prints without end, but slowly enough never to reach the output bound.
  FakeClaude claude("echo $$ > '" + dir + "/pid'; while :; do echo line; sleep 0.01; done");
  EXPECT_EQ(run_claude_with_timeout(kVersionArgs, 300ms), std::nullopt);
  // Nobody reads its pipe any more: its next line ends it, and it is reaped.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(state / "pid"); }));
  const pid_t pid = std::stoi(testing::read_text(state / "pid"));
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) == -1 && errno == ESRCH; }));
}

// One server that never answers makes `claude mcp list` wait its own 30 s
// connection time-out before it lists the healthy ones: the listing still
// gets them.
TEST(ListMcp, WaitsForAClaudeThatAnswersAfterTwentySeconds) {
  testing::TempHome home;
  FakeClaude claude(
      "sleep 20; echo 'Checking MCP server health...'; echo; "
      "echo 'healthy: npx healthy - \u2713 Connected'; echo 'hung: hang - \u2717 Failed to "
      "connect'");
  const auto started = std::chrono::steady_clock::now();
  const std::vector<McpServerInfo> servers = list_mcp();
  EXPECT_GE(std::chrono::steady_clock::now() - started, 20s);
  ASSERT_EQ(servers.size(), 2u) << mcp_servers_to_json(servers);
  EXPECT_EQ(servers[0].name, "healthy");
  EXPECT_EQ(servers[0].status, "connected");
  EXPECT_EQ(servers[1].status, "error");
}

}  // namespace
}  // namespace morvane
