// The launch on every system, under Wine as on Linux. The cases whose
// fixtures are POSIX's own (the sh launcher and its terminal arguments,
// symbolic links, Linux path limits, names holding a backslash) are in
// launch_agent_posix_test.cpp.
#include "launch/launch_agent.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/remove_tree.h"
#include "testing/launch_home.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::LaunchHome;
using testing::read_text;
using testing::TempHome;
using testing::write_fake_terminal;
using testing::write_file;

// Checks launch_agent end to end in a LaunchHome with a fake x-terminal-emulator on its path, so
// each launch records a run instead of opening a window. The cases cover the run id text, which
// clamps a negative time to 0 as the second case shows, then the choice and refusal of a working
// directory, the trust rule for skip-perms, the folders a claude run always gets, and one run
// directory per launch.
TEST(RunId, NanosecondsAndProcessId) {
  EXPECT_EQ(make_run_id(1'765'000'000'123'456'700, 4242), "1765000000123456700-4242");
  EXPECT_EQ(make_run_id(-5, 7), "0-7");
  EXPECT_EQ(make_run_id(0, 7), "0-7");
}

TEST(LaunchAgent, WorkingDirectoryChoice) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  // Made by the platform's own call: on Windows the standard library's
  // drops the final blank, which a launch keeps as the text says.
  ASSERT_TRUE(platform::make_directories(h.work / " padded "));
  write_file(h.work / "file", "");
  const Loadout l = h.loadout();
  Loadout no_dir = l;
  no_dir.workdir = " \t";

  // An override made only of a space and an ideographic space (U+3000) counts as none, so the
  // loadout's own workdir is used, just as with nullopt.
  EXPECT_EQ(launch_agent(l, " \u3000", false).value(), "claude launched in " + h.wd());
  EXPECT_EQ(launch_agent(l, std::nullopt, false).value(), "claude launched in " + h.wd());
  const std::string padded = (h.work / " padded ").string();
  // A blank loadout workdir gives way to the override, and the override's leading and trailing
  // blanks are kept rather than trimmed.
  EXPECT_EQ(launch_agent(no_dir, padded, false).value(), "claude launched in " + padded);
  // Each successful launch leaves its own run directory, so the three launches above leave three.
  EXPECT_EQ(h.runs().size(), 3u);

  struct Refused {
    const Loadout& loadout;
    std::optional<std::string> override;
    std::string error;
  };
  // The refusal cases run while this home exists, and the check after the loop expects no .morvane
  // directory under it.
  TempHome clean;  // refusals create nothing
  const Refused refused[] = {
      {no_dir, std::nullopt, "No working directory set."},
      {no_dir, "", "No working directory set."},
      {l, h.wd() + "/missing", "Working directory does not exist: " + h.wd() + "/missing"},
      {l, (h.work / "file").string(),
       "Working directory does not exist: " + (h.work / "file").string()},
  };
  // The cases are a blank workdir with no override, an empty override, a path that does not exist,
  // and a path that is a regular file; each must fail with exactly its message.
  for (const Refused& r : refused) {
    EXPECT_EQ(launch_agent(r.loadout, r.override, false).error(), r.error);
  }
  EXPECT_FALSE(fs::exists(clean / ".morvane"));
  // Removed through the platform call, matching how it was made, since the trailing blank of the
  // name matters on Windows.
  EXPECT_TRUE(platform::remove_tree(h.work / " padded "));
}

TEST(LaunchAgent, TrustRuleRefusesBeforeAnythingIsWritten) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  write_file(h.work / ".mcp.json", "{}");
  write_file(h.work / "CLAUDE.md", "");
  Loadout l = h.loadout();
  l.skip_perms = true;
  // With skip_perms set and a workdir holding .mcp.json and CLAUDE.md, the launch is refused, and
  // the message names CLAUDE.md before Project MCP.
  EXPECT_EQ(launch_agent(l, std::nullopt, false).error(),
            "Trust required: " + h.wd() +
                " contains CLAUDE.md, Project MCP \u2014 launch with -p/skip-perms refused "
                "without confirmation.");
  // The refusal comes before the run directory's home folder is made.
  EXPECT_FALSE(fs::exists(h.home / ".morvane"));
  // The third argument is the confirmation; with it, the same loadout launches.
  EXPECT_TRUE(launch_agent(l, std::nullopt, true));

  Loadout blank_prompt = h.loadout();
  blank_prompt.prompt = "  ";
  // A fresh loadout whose prompt is only blanks launches without confirmation, although the
  // workdir still holds both trust files.
  EXPECT_TRUE(launch_agent(blank_prompt, std::nullopt, false));
}

TEST(LaunchAgent, ClaudeWithNothingChosenStillGetsItsFolders) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  ASSERT_TRUE(launch_agent(h.loadout(), std::nullopt, false));
  const fs::path run = h.only_run();
  EXPECT_TRUE(fs::is_directory(run / "skills-root/.claude/skills"));
  EXPECT_TRUE(fs::is_empty(run / "skills-root/.claude/skills"));
  // With no skills and no MCP servers chosen, the run still has an empty skills folder and an
  // mcp.json whose mcpServers object is empty.
  EXPECT_EQ(read_text(run / "runtime/mcp.json"), "{\n  \"mcpServers\": {}\n}");
}

TEST(LaunchAgent, TwoLaunchesGetTwoRunDirectories) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  ASSERT_TRUE(launch_agent(h.loadout("codex"), std::nullopt, false));
  ASSERT_TRUE(launch_agent(h.loadout("codex"), std::nullopt, false));
  // Two identical launches in a row must not share a run directory, so their run ids must differ.
  EXPECT_EQ(h.runs().size(), 2u);
}

}  // namespace
}  // namespace morvane
