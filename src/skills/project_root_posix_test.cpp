// The project-root search over symbolic links, which only a POSIX system
// lets a test make; the cases every system runs are in project_root_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>

#include "skills/project_root.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(FindProjectRoot, LinksAreFollowed) {
  TempDir tmp;
  const fs::path home = tmp / "home";
  fs::create_directories(home);
  const fs::path a = tmp / "a";
  const fs::path b = tmp / "a" / "b";
  fs::create_directories(b);
  fs::create_symlink(tmp / "gone", b / ".git");  // dangling: absent
  fs::create_directories(tmp / "real-claude");
  fs::create_directory_symlink(tmp / "real-claude", a / ".claude");
  EXPECT_EQ(find_project_root(home, b), a);
}

}  // namespace
}  // namespace morvane
