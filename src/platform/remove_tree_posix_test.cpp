/*
 * Checks that remove_tree deletes a tree of nested files, a hidden file and links without touching
 * what the links point to, and that a missing path gives the system's error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/remove_tree.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::TempDir;
using morvane::testing::write_file;

TEST(RemoveTree, RemovesLinksAsLinksAndNeverTheirTargets) {
  TempDir dir;
  write_file(dir / "outside/keep.txt", "keep");
  write_file(dir / "tree/a/b/file", "x");
  write_file(dir / "tree/.hidden", "");
  // This directory link inside the tree must be unlinked, not entered, or keep.txt would go with
  // it.
  fs::create_directory_symlink(dir / "outside", dir / "tree/a/to-outside");
  fs::create_symlink(dir / "outside/keep.txt", dir / "tree/file-link");
  fs::create_directory_symlink(dir / "outside", dir / "top-link");

  EXPECT_TRUE(remove_tree(dir / "tree"));
  // A link at the top is removed by itself, and its target directory stays.
  EXPECT_TRUE(remove_tree(dir / "top-link"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "top-link")));
  EXPECT_TRUE(fs::exists(dir / "outside/keep.txt"));
}

TEST(RemoveTree, MissingPathIsAnError) {
  TempDir dir;
  auto removed = remove_tree(dir / "nothing");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace morvane::platform
