#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/regular_file.h"
#include "testing/directory_entries.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using morvane::testing::entries_of;
using morvane::testing::TempDir;
using morvane::testing::write_file;
namespace fs = std::filesystem;

TEST(Directory, ListsEntriesWithTheirOwnData) {
  TempDir tmp;
  write_file(tmp / "file.txt", "12345");
  fs::create_directory(tmp / "sub");
  fs::create_symlink(tmp / "file.txt", tmp / "link");
  fs::create_symlink(tmp / "sub", tmp / "dirlink");
  testing::set_mtime(tmp / "file.txt", -86400);

  auto dir = Directory::open(tmp.path());
  ASSERT_TRUE(dir);
  auto e = entries_of(*dir);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_FALSE(e["file.txt"].is_directory);
  EXPECT_EQ(e["file.txt"].size, 5u);
  EXPECT_EQ(e["file.txt"].modified.seconds, -86400);
  EXPECT_TRUE(e["sub"].is_directory);
  EXPECT_FALSE(e["sub"].is_link);
  EXPECT_TRUE(e["link"].is_link);
  EXPECT_EQ(e["link"].size, (tmp / "file.txt").string().size());  // the link's own size
  EXPECT_TRUE(e["dirlink"].is_link);
  EXPECT_FALSE(e["dirlink"].is_directory);

  // Listing twice gives the same entries.
  EXPECT_EQ(entries_of(*dir).size(), 4u);
  EXPECT_TRUE(dir->open_child("sub"));
  EXPECT_FALSE(dir->open_child("dirlink")) << "children are never opened through a link";
  EXPECT_FALSE(dir->open_child("file.txt"));
}

TEST(Directory, OpensARootThroughALink) {
  TempDir tmp;
  write_file(tmp / "real" / "a", "");
  fs::create_directory_symlink(tmp / "real", tmp / "via");
  auto dir = Directory::open(tmp / "via");
  ASSERT_TRUE(dir);
  EXPECT_EQ(entries_of(*dir).count("a"), 1u);
  EXPECT_FALSE(Directory::open(tmp / "missing"));
  EXPECT_FALSE(Directory::open(tmp / "real" / "a"));
}

TEST(FileKind, FollowsLinks) {
  TempDir tmp;
  write_file(tmp / "f", "x");
  fs::create_directory(tmp / "d");
  fs::create_symlink(tmp / "f", tmp / "lf");
  fs::create_symlink(tmp / "d", tmp / "ld");
  fs::create_symlink(tmp / "nowhere", tmp / "dangling");
  EXPECT_EQ(file_kind(tmp / "f"), FileKind::kRegular);
  EXPECT_EQ(file_kind(tmp / "lf"), FileKind::kRegular);
  EXPECT_EQ(file_kind(tmp / "d"), FileKind::kDirectory);
  EXPECT_EQ(file_kind(tmp / "ld"), FileKind::kDirectory);
  EXPECT_EQ(file_kind(tmp / "dangling"), FileKind::kMissing);
  EXPECT_EQ(file_kind(tmp / "none"), FileKind::kMissing);
}

// The system reads a path only up to a NUL byte; such a path must not reach
// the file that its first part names.
TEST(Paths, WithANulByteNameNothing) {
  TempDir tmp;
  write_file(tmp / "d" / "f", "x");
  const fs::path dir_nul = tmp / std::string("d\0x", 3);
  const fs::path file_nul = tmp / "d" / std::string("f\0", 2);
  EXPECT_FALSE(Directory::open(dir_nul));
  EXPECT_EQ(file_kind(dir_nul), FileKind::kMissing);
  EXPECT_EQ(file_kind(file_nul), FileKind::kMissing);
  EXPECT_FALSE(read_regular_file(file_nul, 10));
  const auto dir = Directory::open(tmp.path());
  ASSERT_TRUE(dir);
  EXPECT_FALSE(dir->open_child(std::string("d\0", 2)));
}

}  // namespace
}  // namespace morvane::platform
