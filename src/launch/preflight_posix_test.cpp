// The preflight over symbolic links, which only a POSIX system lets a test
// make; the cases every system runs are in preflight_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>

#include "launch/preflight.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using Labels = std::vector<std::string>;
using testing::TempDir;
using testing::write_file;

TEST(Preflight, FollowsLinksAndCountsFailuresAsAbsent) {
  TempDir dir;
  write_file(dir / "real.md", "");
  fs::create_symlink(dir / "real.md", dir / "CLAUDE.local.md");
  fs::create_symlink(dir / "missing.md", dir / "CLAUDE.md");
  EXPECT_EQ(preflight_workdir(dir.path().string()), Labels{"CLAUDE.local.md"});

  EXPECT_EQ(preflight_workdir((dir / "nowhere").string()), Labels{});
  EXPECT_EQ(preflight_workdir((dir / "real.md").string()), Labels{});
}

}  // namespace
}  // namespace morvane
