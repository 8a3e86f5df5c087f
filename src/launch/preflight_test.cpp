/*
 * Tests the preflight scan and the trust rule on every system. They check which labels a directory
 * yields and in what order, how empty text resolves, and which loadout and confirmation pairs are
 * refused.
 */
#include "launch/preflight.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using Labels = std::vector<std::string>;
using testing::ScopedCwd;
using testing::TempDir;
using testing::write_file;

TEST(Preflight, ReportsInTableOrderAnyKindOfItem) {
  TempDir dir;
  // A fresh temporary directory holds none of the table's items, so the scan starts empty.
  EXPECT_EQ(preflight_workdir(dir.path().string()), Labels{});
  write_file(dir / ".mcp.json", "{}");
  fs::create_directories(dir / "CLAUDE.md");  // a directory counts too
  // The files were created as .mcp.json then CLAUDE.md, yet they are reported in table order, with
  // CLAUDE.md first.
  EXPECT_EQ(preflight_workdir(dir.path().string()), (Labels{"CLAUDE.md", "Project MCP"}));

  write_file(dir / ".claude/settings.json", "");
  write_file(dir / ".claude/settings.local.json", "");
  write_file(dir / ".claude/hooks", "");  // a file named hooks counts
  write_file(dir / "CLAUDE.local.md", "");
  fs::create_directories(dir / ".claude/skills");
  EXPECT_EQ(preflight_workdir(dir.path().string()),
            (Labels{"Project settings", "Local settings", "Hooks", "CLAUDE.md", "CLAUDE.local.md",
                    "Project MCP", "Project skills"}));
}

TEST(Preflight, EmptyTextIsTheCurrentDirectory) {
  TempDir dir;
  write_file(dir / "CLAUDE.md", "");
  // With the current directory moved into the temporary one, the empty text finds its CLAUDE.md.
  ScopedCwd cwd(dir.path());
  EXPECT_EQ(preflight_workdir(""), Labels{"CLAUDE.md"});
}

TEST(TrustRule, RefusesOnlyUnconfirmedUnattendedLaunchesInConfiguredDirectories) {
  TempDir dir;
  write_file(dir / ".mcp.json", "{}");
  write_file(dir / "CLAUDE.md", "");
  const std::string wd = dir.path().string();
  // The two labels appear in table order and joined by a comma, whatever order the files were
  // written in.
  const std::string refusal = "Trust required: " + wd +
                              " contains CLAUDE.md, Project MCP \u2014 launch with "
                              "-p/skip-perms refused without confirmation.";
  Loadout skip;
  skip.skip_perms = true;
  Loadout prompted;
  prompted.prompt = "go";
  Loadout blank_prompt;
  // The prompt is whitespace only, and check_trust accepts it below, so it does not make the
  // launch unattended.
  blank_prompt.prompt = " \n ";

  EXPECT_EQ(check_trust(skip, wd, false).error(), refusal);
  EXPECT_EQ(check_trust(prompted, wd, false).error(), refusal);
  // Confirmation lifts the refusal even in a configured directory.
  EXPECT_TRUE(check_trust(skip, wd, true));
  EXPECT_TRUE(check_trust(blank_prompt, wd, false));
  // A default Loadout passes, so it counts as attended.
  EXPECT_TRUE(check_trust(Loadout{}, wd, false));

  TempDir clean;
  // An unattended, unconfirmed launch still passes when the directory holds none of the table's
  // items.
  EXPECT_TRUE(check_trust(skip, clean.path().string(), false));
}

}  // namespace
}  // namespace morvane
