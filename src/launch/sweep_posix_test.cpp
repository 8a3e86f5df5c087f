// The sweep over symbolic links in the launch folder, which only a POSIX
// system lets a test make; the cases every system runs are in sweep_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "launch/sweep.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::set_mtime;
using testing::TempDir;
using testing::write_file;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kNowNs = kNow * 1'000'000'000 + 999'999'999;

TEST(Sweep, ALinkGoesByItsOwnTimeAndItsTargetStays) {
  TempDir dir;
  const fs::path launch = dir / "launch";
  write_file(dir / "elsewhere/keep", "k");
  fs::create_directories(launch);
  fs::create_directory_symlink(dir / "elsewhere", launch / "old-link");
  set_mtime(launch / "old-link", kNow - 2 * 86400);
  fs::create_directory_symlink(dir / "elsewhere", launch / "new-link");
  set_mtime(launch / "new-link", kNow);
  set_mtime(dir / "elsewhere", kNow - 9 * 86400);  // the target's time never counts
  fs::create_symlink(dir / "elsewhere/keep", launch / "file-link");
  set_mtime(launch / "file-link", kNow - 9 * 86400);
  fs::create_symlink(dir / "missing", launch / "dangling");
  set_mtime(launch / "dangling", kNow - 9 * 86400);

  sweep_launch_dir(launch, kNowNs);
  EXPECT_FALSE(fs::exists(fs::symlink_status(launch / "old-link")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(launch / "new-link")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(launch / "file-link")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(launch / "dangling")));
  EXPECT_TRUE(fs::exists(dir / "elsewhere/keep"));
}

}  // namespace
}  // namespace morvane
