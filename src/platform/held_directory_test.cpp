#include "platform/held_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::read_text;
using morvane::testing::TempDir;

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

}  // namespace
}  // namespace morvane::platform
