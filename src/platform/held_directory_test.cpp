#include "platform/held_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::read_text;
using morvane::testing::TempDir;
using morvane::testing::write_file;

TEST(HeldDirectory, MakesWritesAndReplacesBelowItself) {
  TempDir dir;
  auto run = HeldDirectory::make(dir / "launch/1-2");
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->path(), dir / "launch/1-2");
  ASSERT_TRUE(run->make_directories("skills-root/.claude/skills"));
  EXPECT_TRUE(run->make_directories("skills-root/.claude/skills"));
  EXPECT_TRUE(fs::is_directory(dir / "launch/1-2/skills-root/.claude/skills"));
  ASSERT_TRUE(run->make_directories("runtime"));
  ASSERT_TRUE(run->write_file("runtime/mcp.json", "first, longer", FileMode::kPrivate));
  ASSERT_TRUE(run->write_file("runtime/mcp.json", "second", FileMode::kPrivate));
  EXPECT_EQ(read_text(dir / "launch/1-2/runtime/mcp.json"), "second");
  EXPECT_TRUE(run->still_in_place());
  // Nothing is made or written outside it, nor below a folder not made.
  EXPECT_FALSE(run->write_file("../escape", "x", FileMode::kRegular));
  EXPECT_FALSE(run->make_directories("runtime/../../escape"));
  EXPECT_FALSE(run->write_file("missing/file", "x", FileMode::kRegular));
  EXPECT_FALSE(fs::exists(dir / "launch/escape"));
  // An existing directory is taken again (a run id reused by a clock before
  // 1970).
  EXPECT_TRUE(HeldDirectory::make(dir / "launch/1-2"));
}

// Someone with write access to the launch folder swaps a part of the run
// for a link between two steps: the step fails and nothing lands where the
// link points.
TEST(HeldDirectory, RefusesALinkSwappedInBetweenSteps) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  auto run = HeldDirectory::make(dir / "run");
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->make_directories("runtime"));
  fs::rename(dir / "run/runtime", dir / "run/runtime-old");
  fs::create_directory_symlink(dir / "elsewhere", dir / "run/runtime");
  // Linux reports a link opened as a directory without following it so.
  const std::string loop = "Not a directory (os error 20)";
  EXPECT_EQ(run->write_file("runtime/mcp.json", "{\"token\": 1}", FileMode::kPrivate).error(),
            loop);
  EXPECT_EQ(run->make_directories("runtime/sub").error(), loop);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  // A link in place of the file itself is removed, never written through.
  write_file(dir / "target", "keep");
  fs::create_symlink(dir / "target", dir / "run/runtime-old/launcher.sh");
  ASSERT_TRUE(run->write_file("runtime-old/launcher.sh", "script", FileMode::kPrivateExecutable));
  EXPECT_EQ(read_text(dir / "target"), "keep");
  EXPECT_EQ(fs::status(dir / "run/runtime-old/launcher.sh").permissions() & fs::perms::all,
            fs::perms::owner_all);

  // The run directory itself swapped: no longer in place; a link is never
  // opened as one.
  fs::rename(dir / "run", dir / "run-old");
  fs::create_directory_symlink(dir / "run-old", dir / "run");
  EXPECT_FALSE(run->still_in_place());
  EXPECT_EQ(HeldDirectory::make(dir / "run").error(), loop);
}

}  // namespace
}  // namespace morvane::platform
