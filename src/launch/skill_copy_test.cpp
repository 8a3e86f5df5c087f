// The copy on every system, under Wine as on Linux: contents, limits, names
// beyond ASCII and trees deeper than the system's old path limit. The cases
// whose fixtures are symbolic links or POSIX errors are in
// skill_copy_posix_test.cpp.
#include "launch/skill_copy.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/remove_tree.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using platform::path_from_text;
using platform::path_text;
using testing::read_text;
using testing::TempDir;
using testing::write_file;

Result<void> copy_fresh(const fs::path& from, const fs::path& to) {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  return copy_skill_dir(from, to, 0, files, bytes);
}

// A file of `size` bytes that takes no room on disk.
void write_sparse(const fs::path& path, std::uintmax_t size) {
  write_file(path, "");
  fs::resize_file(path, size);
}

// Every file and directory below `root`, as text relative to it.
std::set<std::string> tree_of(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    out.insert(path_text(entry.path().lexically_relative(root)));
  }
  return out;
}

TEST(SkillCopy, CopiesEveryFileAndEmptyDirectoryAndCounts) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  write_file(skill / "SKILL.md", "---\nname: s\n---\n");
  write_file(skill / ".hidden", "h");
  write_file(skill / "Makefile", "m");
  write_file(skill / "scripts" / "run.sh", "echo");
  fs::create_directories(skill / "empty");
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  const fs::path out = dir.path() / "out" / "skill";
  ASSERT_TRUE(copy_skill_dir(skill, out, 0, files, bytes));
  EXPECT_EQ(files, 4u);
  EXPECT_EQ(bytes, 16u + 1 + 1 + 4);
  EXPECT_EQ(tree_of(out), tree_of(skill));
  EXPECT_EQ(read_text(out / "scripts" / "run.sh"), "echo");
  EXPECT_EQ(read_text(out / ".hidden"), "h");
  EXPECT_TRUE(fs::is_directory(out / "empty"));
}

// The names are joined to the paths as the listing gives them: on Windows a
// detour through narrow text would read them in the ANSI code page.
TEST(SkillCopy, NamesBeyondAsciiArriveWhole) {
  TempDir dir;
  const fs::path skill = dir.path() / path_from_text("skill-ü");
  write_file(skill / "SKILL.md", "---\nname: s\n---\n");
  write_file(skill / path_from_text("ñ.txt"), "n");
  write_file(skill / path_from_text("sub-é") / "x.txt", "x");
  write_file(skill / path_from_text("日本.md"), "j");
  const fs::path out = dir.path() / "out" / path_from_text("skill-ü");
  const auto copied = copy_fresh(skill, out);
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(tree_of(out), (std::set<std::string>{"SKILL.md", "ñ.txt", "sub-é",
                                                  path_text(path_from_text("sub-é") / "x.txt"),
                                                  "日本.md"}));
  EXPECT_EQ(read_text(out / path_from_text("ñ.txt")), "n");
  EXPECT_EQ(read_text(out / path_from_text("sub-é") / "x.txt"), "x");
  EXPECT_EQ(read_text(out / path_from_text("日本.md")), "j");

  // An error names the path it failed on, whatever its characters.
  const fs::path gone = dir.path() / path_from_text("ñ-gone");
  EXPECT_EQ(copy_fresh(gone, out).error(),
            "stat " + path_text(gone) + ": " + platform::error_text(2));
}

// A run directory adds about 90 characters in front of every copied name:
// past 260 characters in all, the copy goes on.
TEST(SkillCopy, DeepTreesPastTheOldPathLimitCopyWhole) {
  TempDir dir;
  const fs::path skill = dir.path() / "deep-skill";
  fs::path deepest = skill;
  for (int level = 0; level < 6; ++level) deepest /= std::string(45, static_cast<char>('a' + level));
  // Made through the platform layer, which reaches such paths everywhere.
  ASSERT_TRUE(platform::make_directories(deepest));
  ASSERT_TRUE(platform::write_whole_file(skill / "SKILL.md", "top"));
  ASSERT_TRUE(platform::write_whole_file(deepest / "leaf.md", "deep"));

  const fs::path run = dir.path() / "run";
  const fs::path out = run / "skills-root" / ".claude" / "skills" / "deep-skill";
  const fs::path leaf = out / deepest.lexically_relative(skill) / "leaf.md";
  ASSERT_GE(path_text(leaf).size() - path_text(run).size(), 300u);
  const auto copied = copy_fresh(skill, out);
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(platform::read_file(leaf).value_or("unreadable"), "deep");
  EXPECT_EQ(platform::read_file(out / "SKILL.md").value_or("unreadable"), "top");
  // The sweep and the launcher script remove such a run whole.
  EXPECT_TRUE(platform::remove_tree(run));
  EXPECT_TRUE(platform::remove_tree(skill));
  EXPECT_EQ(platform::file_kind(run), platform::FileKind::kMissing);
}

TEST(SkillCopy, ASecondCopyIntoTheSameFolderReplacesAndKeeps) {
  TempDir dir;
  write_file(dir.path() / "a" / "skill" / "SKILL.md", "first");
  write_file(dir.path() / "a" / "skill" / "only-a", "a");
  write_file(dir.path() / "b" / "skill" / "SKILL.md", "second");
  ASSERT_TRUE(copy_fresh(dir.path() / "a" / "skill", dir.path() / "out"));
  ASSERT_TRUE(copy_fresh(dir.path() / "b" / "skill", dir.path() / "out"));
  EXPECT_EQ(read_text(dir.path() / "out" / "SKILL.md"), "second");
  EXPECT_EQ(read_text(dir.path() / "out" / "only-a"), "a");
}

TEST(SkillCopy, FileLimitCountsTheWholeSkill) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  // 5,000 files spread over two directories pass; one more fails where it is.
  for (int i = 0; i < 2500; ++i) {
    write_file(skill / "a" / std::to_string(i), "");
    write_file(skill / "b" / std::to_string(i), "");
  }
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  ASSERT_TRUE(copy_skill_dir(skill, dir.path() / "out", 0, files, bytes));
  EXPECT_EQ(files, 5000u);

  write_file(skill / "b" / "extra" / "one-more", "");
  auto refused = copy_fresh(skill, dir.path() / "out2");
  ASSERT_FALSE(refused);
  // Which directory is reached last depends on the listing order.
  const std::set<std::string> holders = {"Skill exceeds limits: " + path_text(skill / "a"),
                                         "Skill exceeds limits: " + path_text(skill / "b"),
                                         "Skill exceeds limits: " +
                                             path_text(skill / "b" / "extra")};
  EXPECT_TRUE(holders.contains(refused.error())) << refused.error();
}

TEST(SkillCopy, ByteLimitStopsAtTheFileThatCrossesIt) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  write_sparse(skill / "big", MAX_SKILL_BYTES - 10);
  write_file(skill / "sub" / "ten", "0123456789");
  ASSERT_TRUE(copy_fresh(skill, dir.path() / "out"));
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "big"), MAX_SKILL_BYTES - 10);

  write_file(skill / "sub" / "ten", "0123456789!");
  const fs::path out2 = dir.path() / "out2";
  auto refused = copy_fresh(skill, out2);
  ASSERT_FALSE(refused);
  if (fs::exists(out2 / "big")) {
    EXPECT_EQ(refused.error(), "Skill exceeds limits: " + path_text(skill / "sub"));
    EXPECT_FALSE(fs::exists(out2 / "sub" / "ten"));
  } else {
    EXPECT_EQ(refused.error(), "Skill exceeds limits: " + path_text(skill));
    EXPECT_TRUE(fs::exists(out2 / "sub" / "ten"));
  }
}

TEST(SkillCopy, DepthLimitIsTwentyFiveLevels) {
  TempDir dir;
  fs::path deepest = dir.path() / "skill";
  for (int level = 1; level <= 24; ++level) deepest /= "d";
  write_file(deepest / "f", "x");
  ASSERT_TRUE(copy_fresh(dir.path() / "skill", dir.path() / "out"));

  fs::create_directories(deepest / "d");  // level 25, empty
  auto refused = copy_fresh(dir.path() / "skill", dir.path() / "out2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Skill nested too deep: " + path_text(deepest / "d"));
}

}  // namespace
}  // namespace morvane
