#include "launch/skill_copy.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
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

TEST(SkillCopy, CopiesEveryFileAndEmptyDirectoryAndCounts) {
  TempDir dir;
  write_file(dir / "skill/SKILL.md", "---\nname: s\n---\n");
  write_file(dir / "skill/.hidden", "h");
  write_file(dir / "skill/Makefile", "m");
  write_file(dir / "skill/scripts/run.sh", "echo");
  fs::create_directories(dir / "skill/empty");
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  ASSERT_TRUE(copy_skill_dir(dir / "skill", dir / "out/skill", 0, files, bytes));
  EXPECT_EQ(files, 4u);
  EXPECT_EQ(bytes, 16u + 1 + 1 + 4);
  EXPECT_EQ(read_text(dir / "out/skill/scripts/run.sh"), "echo");
  EXPECT_EQ(read_text(dir / "out/skill/.hidden"), "h");
  EXPECT_TRUE(fs::is_directory(dir / "out/skill/empty"));
}

TEST(SkillCopy, ASecondCopyIntoTheSameFolderReplacesAndKeeps) {
  TempDir dir;
  write_file(dir / "a/skill/SKILL.md", "first");
  write_file(dir / "a/skill/only-a", "a");
  write_file(dir / "b/skill/SKILL.md", "second");
  ASSERT_TRUE(copy_fresh(dir / "a/skill", dir / "out"));
  ASSERT_TRUE(copy_fresh(dir / "b/skill", dir / "out"));
  EXPECT_EQ(read_text(dir / "out/SKILL.md"), "second");
  EXPECT_EQ(read_text(dir / "out/only-a"), "a");
}

TEST(SkillCopy, FileLimitCountsTheWholeSkill) {
  TempDir dir;
  // 5,000 files spread over two directories pass; one more fails where it is.
  for (int i = 0; i < 2500; ++i) {
    write_file(dir / "skill/a" / std::to_string(i), "");
    write_file(dir / "skill/b" / std::to_string(i), "");
  }
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  ASSERT_TRUE(copy_skill_dir(dir / "skill", dir / "out", 0, files, bytes));
  EXPECT_EQ(files, 5000u);

  write_file(dir / "skill/b/extra/one-more", "");
  auto refused = copy_fresh(dir / "skill", dir / "out2");
  ASSERT_FALSE(refused);
  // Which directory is reached last depends on the listing order.
  EXPECT_TRUE(refused.error() == "Skill exceeds limits: " + (dir / "skill/a").string() ||
              refused.error() == "Skill exceeds limits: " + (dir / "skill/b").string() ||
              refused.error() == "Skill exceeds limits: " + (dir / "skill/b/extra").string())
      << refused.error();
}

TEST(SkillCopy, ByteLimitStopsAtTheFileThatCrossesIt) {
  TempDir dir;
  write_sparse(dir / "skill/big", MAX_SKILL_BYTES - 10);
  write_file(dir / "skill/sub/ten", "0123456789");
  ASSERT_TRUE(copy_fresh(dir / "skill", dir / "out"));
  EXPECT_EQ(fs::file_size(dir / "out/big"), MAX_SKILL_BYTES - 10);

  write_file(dir / "skill/sub/ten", "0123456789!");
  auto refused = copy_fresh(dir / "skill", dir / "out2");
  ASSERT_FALSE(refused);
  const bool big_first = fs::exists(dir / "out2/big");
  if (big_first) {
    EXPECT_EQ(refused.error(), "Skill exceeds limits: " + (dir / "skill/sub").string());
    EXPECT_FALSE(fs::exists(dir / "out2/sub/ten"));
  } else {
    EXPECT_EQ(refused.error(), "Skill exceeds limits: " + (dir / "skill").string());
    EXPECT_TRUE(fs::exists(dir / "out2/sub/ten"));
  }
}

TEST(SkillCopy, DepthLimitIsTwentyFiveLevels) {
  TempDir dir;
  fs::path deepest = dir / "skill";
  for (int level = 1; level <= 24; ++level) deepest /= "d";
  write_file(deepest / "f", "x");
  ASSERT_TRUE(copy_fresh(dir / "skill", dir / "out"));

  fs::create_directories(deepest / "d");  // level 25, empty
  auto refused = copy_fresh(dir / "skill", dir / "out2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Skill nested too deep: " + (deepest / "d").string());
}

TEST(SkillCopy, LinksAreRefusedWhereverTheyAre) {
  TempDir dir;
  write_file(dir / "outside/secret", "s");
  write_file(dir / "skill/SKILL.md", "x");
  fs::create_directories(dir / "skill/sub");
  fs::create_directory_symlink(dir / "outside", dir / "skill/sub/link");
  auto inner = copy_fresh(dir / "skill", dir / "out");
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error(),
            "Symlink/junction in skill rejected: " + (dir / "skill/sub/link").string());
  EXPECT_FALSE(fs::exists(dir / "out/sub/link"));

  fs::create_directories(dir / "skill2");
  fs::create_symlink(dir / "outside/secret", dir / "skill2/file-link");
  EXPECT_EQ(copy_fresh(dir / "skill2", dir / "out2").error(),
            "Symlink/junction in skill rejected: " + (dir / "skill2/file-link").string());

  // A skill directory that is itself a link fails before anything is made.
  fs::create_directory_symlink(dir / "outside", dir / "linked-skill");
  EXPECT_EQ(copy_fresh(dir / "linked-skill", dir / "out3").error(),
            "Symlink/junction in skill rejected: " + (dir / "linked-skill").string());
  EXPECT_FALSE(fs::exists(dir / "out3"));
}

TEST(SkillCopy, SystemErrorsNameWhatWasBeingDone) {
  TempDir dir;
  EXPECT_EQ(copy_fresh(dir / "none", dir / "out").error(),
            "stat " + (dir / "none").string() + ": No such file or directory (os error 2)");
  write_file(dir / "skill/SKILL.md", "x");
  write_file(dir / "blocker", "");
  EXPECT_EQ(copy_fresh(dir / "skill", dir / "blocker/out").error(),
            "mkdir " + (dir / "blocker/out").string() + ": Not a directory (os error 20)");
  write_file(dir / "plain", "");
  EXPECT_EQ(copy_fresh(dir / "plain", dir / "out").error(),
            "read " + (dir / "plain").string() + ": Not a directory (os error 20)");
  // The target of a file is a directory already.
  fs::create_directories(dir / "out2/SKILL.md");
  EXPECT_EQ(copy_fresh(dir / "skill", dir / "out2").error(),
            "copy " + (dir / "skill/SKILL.md").string() + ": Is a directory (os error 21)");
  // A FIFO counts as a file and is refused rather than read.
  fs::create_directories(dir / "piped");
  ASSERT_EQ(::mkfifo((dir / "piped/fifo").c_str(), 0600), 0);
  EXPECT_EQ(copy_fresh(dir / "piped", dir / "out3").error(),
            "copy " + (dir / "piped/fifo").string() + ": Invalid argument (os error 22)");
}

}  // namespace
}  // namespace morvane
