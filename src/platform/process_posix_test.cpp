#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <vector>

#include "platform/process.h"

namespace morvane::platform {
namespace {

std::optional<std::string> sh(std::string script, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"-c", std::move(script)};
  args.insert(args.end(), extra.begin(), extra.end());
  return capture_tool_output("sh", args);
}

TEST(CaptureToolOutput, KeepsStandardOutputAndIgnoresStatusAndErrors) {
  struct Case {
    const char* script;
    std::string out;
  };
  const Case cases[] = {
      {"echo hi", "hi\n"},
      {"echo out; echo err >&2; exit 3", "out\n"},
      {"echo only-errors >&2; exit 1", ""},
      {"printf 'a\\377b'",
       "a\xff"
       "b"},
      {"printf 'x\\0y'", std::string("x\0y", 3)},
      // Standard input is the null device: a reader sees its end at once.
      {"cat; read line; echo \"rc=$?\"", "rc=1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(sh(c.script), c.out) << c.script;
}

TEST(CaptureToolOutput, PassesEachArgumentAsItIs) {
  const auto out = sh(R"(printf '%s|' "$@")", {"zero", "a b", "$HOME", "*", "", "\"q\""});
  EXPECT_EQ(out, "a b|$HOME|*||\"q\"|");
}

TEST(CaptureToolOutput, DrainsBothStreamsBeyondAPipeBuffer) {
  // 2 MiB on each stream, interleaved: a runner reading one stream after the
  // other would deadlock here.
  const auto out =
      sh("i=0; while [ $i -lt 32 ]; do head -c 65536 /dev/zero; head -c 65536 /dev/zero >&2; "
         "i=$((i+1)); done");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 32u * 65536u);
}

TEST(CaptureToolOutput, ToolThatCannotBeStartedGivesNothing) {
  EXPECT_EQ(capture_tool_output("morvane-no-such-tool-here", {}), std::nullopt);
  EXPECT_EQ(capture_tool_output("/dev/null", {}), std::nullopt);
}

TEST(CaptureToolOutput, WaitsForTheChildSoNoZombieStays) {
  const auto out = sh("echo $$");
  ASSERT_TRUE(out);
  const pid_t pid = std::stoi(*out);
  // A zombie still answers kill(pid, 0); a reaped child does not exist.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace morvane::platform
