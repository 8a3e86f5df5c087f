/*
 * Checks human_size at its unit edges and rounding ties. It also runs dir_stats on real temporary
 * trees, covering links counted by their own listing size, the depth bound, times before 1970 and
 * an unlistable subdirectory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skills/dir_stats.h"
#include "testing/as_unprivileged.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::expect_as_unprivileged;
using testing::TempDir;
using testing::write_file;

TEST(HumanSize, Boundaries) {
  // 1.25 and 1.75 MB are ties that round to even, giving 1.2 and 1.8. UINT64_MAX becomes exactly
  // 2^44 MB once converted to double.
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0 B"},          {1023, "1023 B"},          {1024, "1 KB"},
      {2047, "1 KB"},      {1048575, "1023 KB"},      {1048576, "1.0 MB"},
      {1310720, "1.2 MB"}, {1572864, "1.5 MB"},       {1835008, "1.8 MB"},
      {1363148, "1.3 MB"}, {1073741824, "1024.0 MB"}, {UINT64_MAX, "17592186044416.0 MB"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(human_size(bytes), want) << bytes;
}

// Nests d1 to d`levels` under dir, each holding one file f whose byte count equals its level.
void make_tree(const fs::path& dir, int levels) {
  fs::path p = dir;
  for (int i = 1; i <= levels; ++i) {
    p /= "d" + std::to_string(i);
    write_file(p / "f", std::string(static_cast<std::size_t>(i), 'x'));
  }
}

TEST(DirStats, CountsFilesAndLinksFromTheListing) {
  TempDir tmp;
  write_file(tmp / "big", std::string(100000, 'x'));
  const fs::path skill = tmp / "skill";
  write_file(skill / "SKILL.md", "12345");
  write_file(skill / ".hidden", "1");
  write_file(skill / "sub" / "a", "123");
  fs::create_directories(skill / "empty");
  fs::create_symlink(tmp / "big", skill / "link-to-big");
  fs::create_directory_symlink(tmp.path(), skill / "loop");  // never followed
  fs::create_symlink(tmp / "gone", skill / "dangling");
  testing::set_mtime(skill / "SKILL.md", 1000);
  testing::set_mtime(skill / "sub" / "a", 5000);
  testing::set_mtime(skill / ".hidden", 100);
  for (const char* l : {"link-to-big", "loop", "dangling"}) testing::set_mtime(skill / l, 10);

  // A link's listed size is the length of its target path, not the target's size, so the
  // 100000-byte file never counts.
  const std::uint64_t link_bytes = fs::read_symlink(skill / "link-to-big").native().size() +
                                   fs::read_symlink(skill / "loop").native().size() +
                                   fs::read_symlink(skill / "dangling").native().size();
  const DirStats got = dir_stats(skill, 0);
  // The six files are SKILL.md, .hidden, sub/a and the three links; the empty directory adds
  // nothing.
  EXPECT_EQ(got.file_count, 6u);
  EXPECT_EQ(got.total_bytes, 5u + 1u + 3u + link_bytes);
  EXPECT_EQ(got.newest_mtime, 5000u);
}

TEST(DirStats, StopsAtLevelTwentyFive) {
  TempDir tmp;
  make_tree(tmp.path(), 30);  // level i holds one file of i bytes
  const DirStats got = dir_stats(tmp.path(), 0);
  // Files in d1 to d24 count, since d25 sits at level 25 and is never opened; 1 + 2 + … + 24 = 300
  // bytes.
  EXPECT_EQ(got.file_count, 24u);
  EXPECT_EQ(got.total_bytes, 24u * 25u / 2u);
  EXPECT_EQ(dir_stats(tmp.path(), 24).file_count, 0u);  // d1 would be level 25
  EXPECT_EQ(dir_stats(tmp.path(), 25), DirStats{});
  EXPECT_EQ(dir_stats(tmp / "missing", 0), DirStats{});
}

TEST(DirStats, TimesBefore1970CountOnlyInSizeAndNumber) {
  TempDir tmp;
  write_file(tmp / "old", "abc");
  write_file(tmp / "older", "de");
  testing::set_mtime(tmp / "old", -1);
  testing::set_mtime(tmp / "older", -86400 * 365);
  // Both files count 3 + 2 bytes and two entries, while their negative times are skipped.
  EXPECT_EQ(dir_stats(tmp.path(), 0), (DirStats{5, 2, 0}));
  write_file(tmp / "epoch", "");
  testing::set_mtime(tmp / "epoch", 0);
  // A file at the epoch itself leaves newest_mtime at 0, the same as no time at all.
  EXPECT_EQ(dir_stats(tmp.path(), 0), (DirStats{5, 3, 0}));
  testing::set_mtime(tmp / "epoch", 1);
  EXPECT_EQ(dir_stats(tmp.path(), 0).newest_mtime, 1u);
}

TEST(DirStats, UnreadableSubdirectoryContributesZeros) {
  TempDir tmp;
  write_file(tmp / "a", "12");
  write_file(tmp / "locked" / "b", "345");
  fs::permissions(tmp / "locked", fs::perms::none);
  // The locked directory adds nothing, so only a's 2 bytes and one file are seen.
  expect_as_unprivileged(tmp.path(), [&] {
    const DirStats got = dir_stats(tmp.path(), 0);
    return got.total_bytes == 2 && got.file_count == 1;
  });
}
}  // namespace
}  // namespace morvane
