#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/replace_file.h"
#include "testing/file_size_limit.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::read_text;
using morvane::testing::TempDir;
using morvane::testing::write_file;

std::size_t entry_count(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(ReplaceFile, CreatesOrReplacesAndKeepsPermissions) {
  TempDir dir;
  const fs::path file = dir / "profiles.json";
  ASSERT_TRUE(replace_file(file, "[1]"));
  EXPECT_EQ(read_text(file), "[1]");

  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(replace_file(file, "[]"));
  EXPECT_EQ(read_text(file), "[]");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entry_count(dir.path()), 1u) << "no temporary file is left behind";
}

// Temporary names are made of the process id and a counter; leftovers of a
// crashed run under a reused id are passed over and never written through.
TEST(ReplaceFile, LeftoverTemporaryFilesAreSkippedAndKept) {
  TempDir dir;
  const fs::path file = dir / "profiles.json";
  for (int n = 0; n < 50; ++n) {
    write_file(
        dir / (".profiles.json." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp"),
        "leftover");
  }
  ASSERT_TRUE(replace_file(file, "[]"));
  EXPECT_EQ(read_text(file), "[]");
  EXPECT_EQ(read_text(dir / (".profiles.json." + std::to_string(::getpid()) + ".0.tmp")),
            "leftover");
  EXPECT_EQ(entry_count(dir.path()), 51u);
}

// The sweep takes exactly the names replace_file writes, whichever process
// wrote them, and leaves every look-alike.
TEST(ReplaceLeftovers, RemovesTheTemporaryFilesOfThatFileOnly) {
  TempDir dir;
  const fs::path file = dir / "profiles.json";
  write_file(file, "[]");
  for (const std::uint64_t pid : {1u, 4242u, 4294967295u}) {
    const fs::path temp = replace_temp_path(file, pid, 7);
    EXPECT_EQ(temp.parent_path(), dir.path());
    write_file(temp, "half");
  }
  const char* kept[] = {".profiles.json.tmp",     ".profiles.json.1.tmp",
                        ".profiles.json.x.1.tmp", ".profiles.json.1.2.tmp.old",
                        "profiles.json.1.2.tmp",  ".other.json.1.2.tmp"};
  for (const char* name : kept) write_file(dir / name, "mine");
  remove_replace_leftovers(file);
  EXPECT_EQ(read_text(file), "[]");
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(entry_count(dir.path()), 1u + std::size(kept));
}

TEST(ReplaceFile, AMissingDirectoryIsTheSystemsError) {
  TempDir dir;
  auto r = replace_file(dir / "absent" / "f", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
}

// A write that runs out of room (here the file-size limit, which holds even
// for root) leaves the old content whole and no temporary file.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFileIntact) {
  TempDir dir;
  const fs::path file = dir / "profiles.json";
  write_file(file, "old content");

  Result<void> r;
  {
    morvane::testing::ScopedFileSizeLimit limit(1024);
    r = replace_file(file, std::string(8192, 'x'));
  }
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "File too large (os error 27)");
  EXPECT_EQ(read_text(file), "old content");
  EXPECT_EQ(entry_count(dir.path()), 1u);
}

}  // namespace
}  // namespace morvane::platform
