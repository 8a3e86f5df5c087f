/*
 * Exercises the POSIX side of files.h on real items in a temporary directory: status read without
 * following links, directory creation, whole-file writes with their modes, regular-file copies,
 * and listings. Error checks compare the exact text, the system message followed by "(os error
 * N)", so they pin the host's wording and error numbers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::read_text;
using morvane::testing::TempDir;
using morvane::testing::write_file;

TEST(ItemStatus, ReportsTheLinkItself) {
  TempDir dir;
  write_file(dir / "d/f", "12345");
  // The link points at a directory, yet its status must report only the link.
  fs::create_directory_symlink(dir / "d", dir / "link");
  auto file = item_status(dir / "d/f");
  auto link = item_status(dir / "link");
  auto directory = item_status(dir / "d");
  ASSERT_TRUE(file && link && directory);
  EXPECT_EQ(file->size, 5u);
  EXPECT_FALSE(file->is_directory || file->is_link);
  EXPECT_TRUE(link->is_link);
  EXPECT_FALSE(link->is_directory);
  EXPECT_TRUE(directory->is_directory);
  EXPECT_EQ(item_status(dir / "none").error(), "No such file or directory (os error 2)");
}

TEST(MakeDirectories, MakesParentsAndAcceptsWhatExists) {
  TempDir dir;
  EXPECT_TRUE(make_directories(dir / "a/b/c"));
  EXPECT_TRUE(make_directories(dir / "a/b/c"));
  fs::create_directory_symlink(dir / "a", dir / "link");
  // A link to an existing directory is accepted as a parent to create under.
  EXPECT_TRUE(make_directories(dir / "link/b"));
  write_file(dir / "file", "");
  // A regular file in the middle of the path fails instead of being replaced.
  EXPECT_EQ(make_directories(dir / "file/x").error(), "Not a directory (os error 20)");
}

TEST(WriteWholeFile, TruncatesAndSetsTheScriptMode) {
  TempDir dir;
  ASSERT_TRUE(write_whole_file(dir / "f", "long content"));
  ASSERT_TRUE(write_whole_file(dir / "f", "short", FileMode::kPrivateExecutable));
  EXPECT_EQ(read_text(dir / "f"), "short");
  struct stat st;
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits; the rewrite applies the mode to a file that
  // already existed.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(write_whole_file(dir / "f", "{}", FileMode::kPrivate));
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(write_whole_file(dir / "no/f", "").error(), "No such file or directory (os error 2)");
}

TEST(CopyRegularFile, ReplacesTheTargetKeepsModeAndRefusesLinks) {
  TempDir dir;
  write_file(dir / "run.sh", "echo hi");
  fs::permissions(dir / "run.sh", fs::perms::owner_all);
  write_file(dir / "target", "old and longer");
  // The longer old content must not survive, and the owner-only permissions must travel with the
  // content.
  ASSERT_TRUE(copy_regular_file(dir / "run.sh", dir / "target"));
  EXPECT_EQ(read_text(dir / "target"), "echo hi");
  EXPECT_EQ(fs::status(dir / "target").permissions() & fs::perms::all, fs::perms::owner_all);

  fs::create_symlink(dir / "run.sh", dir / "link");
  EXPECT_EQ(copy_regular_file(dir / "link", dir / "copy").error(),
            "Too many levels of symbolic links (os error 40)");
  // The refusal happens before the target is touched, so no file is left behind.
  EXPECT_FALSE(fs::exists(dir / "copy"));

  // Only regular files: a FIFO would otherwise wait for a writer forever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(copy_regular_file(dir / "fifo", dir / "copy").error(),
            "Invalid argument (os error 22)");
  EXPECT_FALSE(fs::exists(dir / "copy"));
}

TEST(ListNames, ListsEveryNameOrFailsToOpen) {
  TempDir dir;
  write_file(dir / "d/.hidden", "");
  write_file(dir / "d/plain", "");
  auto names = list_names(dir / "d");
  ASSERT_TRUE(names);
  std::vector<std::string> got;
  for (const auto& name : *names) got.push_back(name.value().native());
  // The system's listing order is unspecified, so the names are sorted before comparing; the
  // hidden name must be listed too.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{".hidden", "plain"}));
  EXPECT_EQ(list_names(dir / "d/plain").error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace morvane::platform
