// The copy's refusals of links and its POSIX error texts; the cases every
// system runs are in skill_copy_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "launch/skill_copy.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

TEST(SkillCopy, LinksAreRefusedWhereverTheyAre) {
  TempDir dir;
  write_file(dir / "outside/secret", "s");
  write_file(dir / "skill/SKILL.md", "x");
  fs::create_directories(dir / "skill/sub");
  fs::create_directory_symlink(dir / "outside", dir / "skill/sub/link");
  auto inner = copy_skill(dir / "skill", dir / "out");
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error(),
            "Symlink/junction in skill rejected: " + (dir / "skill/sub/link").string());
  EXPECT_FALSE(fs::exists(dir / "out/sub/link"));

  fs::create_directories(dir / "skill2");
  fs::create_symlink(dir / "outside/secret", dir / "skill2/file-link");
  EXPECT_EQ(copy_skill(dir / "skill2", dir / "out2").error(),
            "Symlink/junction in skill rejected: " + (dir / "skill2/file-link").string());

  // A skill directory that is itself a link fails before anything is made.
  fs::create_directory_symlink(dir / "outside", dir / "linked-skill");
  EXPECT_EQ(copy_skill(dir / "linked-skill", dir / "out3").error(),
            "Symlink/junction in skill rejected: " + (dir / "linked-skill").string());
  EXPECT_FALSE(fs::exists(dir / "out3"));
}

TEST(SkillCopy, SystemErrorsNameWhatWasBeingDone) {
  TempDir dir;
  EXPECT_EQ(copy_skill(dir / "none", dir / "out").error(),
            "stat " + (dir / "none").string() + ": No such file or directory (os error 2)");
  write_file(dir / "skill/SKILL.md", "x");
  write_file(dir / "blocker", "");
  EXPECT_EQ(copy_skill(dir / "skill", dir / "blocker/out").error(),
            "mkdir " + (dir / "blocker/out").string() + ": Not a directory (os error 20)");
  write_file(dir / "plain", "");
  EXPECT_EQ(copy_skill(dir / "plain", dir / "out").error(),
            "read " + (dir / "plain").string() + ": Not a directory (os error 20)");
  // The target of a file is a directory already.
  fs::create_directories(dir / "out2/SKILL.md");
  EXPECT_EQ(copy_skill(dir / "skill", dir / "out2").error(),
            "copy " + (dir / "skill/SKILL.md").string() + ": Is a directory (os error 21)");
  // A FIFO counts as a file and is refused rather than read.
  fs::create_directories(dir / "piped");
  ASSERT_EQ(::mkfifo((dir / "piped/fifo").c_str(), 0600), 0);
  EXPECT_EQ(copy_skill(dir / "piped", dir / "out3").error(),
            "copy " + (dir / "piped/fifo").string() + ": Invalid argument (os error 22)");
}

}  // namespace
}  // namespace morvane
