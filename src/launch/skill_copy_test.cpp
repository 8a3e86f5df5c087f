// The copy on every system, under Wine as on Linux: contents, limits, names
// beyond ASCII and trees deeper than the system's old path limit. The cases
// whose fixtures are symbolic links or POSIX errors are in
// skill_copy_posix_test.cpp.
#include "launch/skill_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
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

// A file of `size` bytes that takes no room on disk: one byte written past
// a hole (mingw's resize_file extends a file by writing it out).
void write_sparse(const fs::path& path, std::uintmax_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.seekp(static_cast<std::streamoff>(size - 1));
  out.put('\0');
  ASSERT_TRUE(out.good()) << path_text(path);
}

TEST(SkillCopy, CopiesEveryFileAndEmptyDirectoryAndCounts) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  write_file(skill / "SKILL.md", "---\nname: s\n---\n");
  write_file(skill / ".hidden", "h");
  write_file(skill / "Makefile", "m");
  write_file(skill / "scripts" / "run.sh", "echo");
  fs::create_directories(skill / "empty");
  const fs::path out = dir.path() / "out" / "skill";
  const auto totals = copy_skill(skill, out);
  ASSERT_TRUE(totals) << totals.error();
  EXPECT_EQ(totals->files, 4u);
  EXPECT_EQ(totals->bytes, 16u + 1 + 1 + 4);
  EXPECT_EQ(testing::relative_tree(out), testing::relative_tree(skill));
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
  const auto copied = copy_skill(skill, out);
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(testing::relative_tree(out),
            (std::set<std::string>{"SKILL.md", "ñ.txt", "sub-é",
                                   path_text(path_from_text("sub-é") / "x.txt"), "日本.md"}));
  EXPECT_EQ(read_text(out / path_from_text("ñ.txt")), "n");
  EXPECT_EQ(read_text(out / path_from_text("sub-é") / "x.txt"), "x");
  EXPECT_EQ(read_text(out / path_from_text("日本.md")), "j");

  // An error names the path it failed on, whatever its characters.
  const fs::path gone = dir.path() / path_from_text("ñ-gone");
  EXPECT_EQ(copy_skill(gone, out).error(),
            "stat " + path_text(gone) + ": " + platform::error_text(2));
}

// Names that NTFS holds but the system's full-path step would rename (a
// final dot or blank): made by git, WSL or other systems, listed by the
// scan, and copied as the listing gives them. (Device names such as
// "aux.md" are left out: Wine opens a device for them whatever the form.)
TEST(SkillCopy, NamesWin32WouldRenameCopyAsListed) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  const std::set<std::string> files = {"SKILL.md", "notes.", "trail ", "both. "};
  ASSERT_TRUE(platform::make_directories(skill / "dir."));
  for (const std::string& name : files) {
    ASSERT_TRUE(platform::write_whole_file(skill / name, name)) << name;
  }
  ASSERT_TRUE(platform::write_whole_file(skill / "dir." / "x.", "x"));
  const fs::path out = dir.path() / "out" / "skill";
  const auto copied = copy_skill(skill, out);
  ASSERT_TRUE(copied) << copied.error();
  // Listed by the platform's own calls: the standard library's listing goes
  // through the renaming step itself.
  const auto names_in = [](const fs::path& folder) {
    std::set<std::string> names;
    const auto listed = platform::list_names(folder);
    EXPECT_TRUE(listed) << listed.error();
    for (const platform::ListedName& name : listed.value_or(std::vector<platform::ListedName>{})) {
      names.insert(name ? path_text(*name) : "error: " + name.error());
    }
    return names;
  };
  std::set<std::string> top = files;
  top.insert("dir.");
  EXPECT_EQ(names_in(out), top);
  EXPECT_EQ(names_in(out / "dir."), std::set<std::string>{"x."});
  const auto notes = platform::read_regular_file(out / "notes.", 100);
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, "notes.");
  // Removed by the platform's own call too: the standard library's removal
  // of the temp directory would meet the renaming (under Wine it never ends).
  EXPECT_TRUE(platform::remove_tree(dir.path() / "out"));
  EXPECT_TRUE(platform::remove_tree(skill));
}

// A run directory adds about 90 characters in front of every copied name:
// past 260 characters in all, the copy goes on.
TEST(SkillCopy, DeepTreesPastTheOldPathLimitCopyWhole) {
  TempDir dir;
  const fs::path skill = dir.path() / "deep-skill";
  fs::path deepest = skill;
  for (char level = 'a'; level < 'g'; ++level) deepest /= std::string(45, level);
  // Made through the platform layer, which reaches such paths everywhere.
  ASSERT_TRUE(platform::make_directories(deepest));
  ASSERT_TRUE(platform::write_whole_file(skill / "SKILL.md", "top"));
  ASSERT_TRUE(platform::write_whole_file(deepest / "leaf.md", "deep"));

  const fs::path run = dir.path() / "run";
  const fs::path out = run / "skills-root" / ".claude" / "skills" / "deep-skill";
  const fs::path leaf = out / deepest.lexically_relative(skill) / "leaf.md";
  ASSERT_GE(path_text(leaf).size() - path_text(run).size(), 300u);
  const auto copied = copy_skill(skill, out);
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(platform::read_regular_file(leaf, 1024).value_or("unreadable"), "deep");
  EXPECT_EQ(platform::read_regular_file(out / "SKILL.md", 1024).value_or("unreadable"), "top");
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
  ASSERT_TRUE(copy_skill(dir.path() / "a" / "skill", dir.path() / "out"));
  ASSERT_TRUE(copy_skill(dir.path() / "b" / "skill", dir.path() / "out"));
  EXPECT_EQ(read_text(dir.path() / "out" / "SKILL.md"), "second");
  EXPECT_EQ(read_text(dir.path() / "out" / "only-a"), "a");
}

// Files in one folder of a few thousand make every new name cost a scan of
// the folder under Wine, so the skill spreads them over fifty.
TEST(SkillCopy, FileLimitCountsTheWholeSkill) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  std::set<std::string> holders;  // the folders the file reached last can be in
  for (int d = 0; d < 50; ++d) {
    const fs::path folder = skill / ("d" + std::to_string(d));
    for (int i = 0; i < 100; ++i) write_file(folder / std::to_string(i), "");
    holders.insert("Skill exceeds limits: " + path_text(folder));
  }
  const auto totals = copy_skill(skill, dir.path() / "out");
  ASSERT_TRUE(totals) << totals.error();
  EXPECT_EQ(totals->files, 5000u);

  write_file(skill / "d7" / "extra" / "one-more", "");
  holders.insert("Skill exceeds limits: " + path_text(skill / "d7" / "extra"));
  const fs::path out2 = dir.path() / "out2";
  auto refused = copy_skill(skill, out2);
  ASSERT_FALSE(refused);
  // Which folder is reached last depends on the listing order; the file that
  // crossed the limit is not copied.
  EXPECT_TRUE(holders.contains(refused.error())) << refused.error();
  std::size_t copied = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out2)) {
    copied += entry.is_regular_file();
  }
  EXPECT_EQ(copied, 5000u);
}

TEST(SkillCopy, ByteLimitStopsAtTheFileThatCrossesIt) {
  TempDir dir;
  const fs::path skill = dir.path() / "skill";
  write_sparse(skill / "big", MAX_SKILL_BYTES - 10);
  write_file(skill / "sub" / "ten", "0123456789");
  ASSERT_TRUE(copy_skill(skill, dir.path() / "out"));
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "big"), MAX_SKILL_BYTES - 10);

  write_file(skill / "sub" / "ten", "0123456789!");
  const fs::path out2 = dir.path() / "out2";
  auto refused = copy_skill(skill, out2);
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
  ASSERT_TRUE(copy_skill(dir.path() / "skill", dir.path() / "out"));

  fs::create_directories(deepest / "d");  // level 25, empty
  auto refused = copy_skill(dir.path() / "skill", dir.path() / "out2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Skill nested too deep: " + path_text(deepest / "d"));
}

}  // namespace
}  // namespace morvane
