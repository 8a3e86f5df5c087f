/*
 * Tests the sweep of a launch folder at a fixed clock. Run directories aged with set_mtime are
 * removed only once they are more than a day old. Plain files, and times before 1970 or in the
 * future, stay. A negative clock or a missing folder does nothing, and the start-up entry point
 * looks under the home directory.
 */
#include "launch/sweep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::set_mtime;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

constexpr std::int64_t kNow = 1'800'000'000;
// The extra 999,999,999 ns are dropped by the division to whole seconds, so ages are measured from
// kNow exactly.
constexpr std::int64_t kNowNs = kNow * 1'000'000'000 + 999'999'999;

fs::path run_aged(const fs::path& launch, const char* name, std::int64_t age) {
  write_file(launch / name / "runtime/.lock", "1");
  // The directory's time is set after the lock file is written, because writing inside it would
  // change that time.
  set_mtime(launch / name, kNow - age);
  return launch / name;
}

TEST(Sweep, RemovesOnlyDirectoriesMoreThanADayOld) {
  TempDir dir;
  const fs::path launch = dir / "launch";
  // An age of exactly 86400 s is not more than RUN_MAX_AGE_SECS, so this run stays, while 86401 s
  // is removed.
  const auto day = run_aged(launch, "day", 86400);
  const auto older = run_aged(launch, "older", 86401);
  // A time 5000 s ahead is clamped to an age of 0.
  const auto future = run_aged(launch, "future", -5000);
  const auto any_name = run_aged(launch, "not-a-run-id", 10 * 86400);
  write_file(launch / "old-file", "");
  set_mtime(launch / "old-file", kNow - 10 * 86400);

  sweep_launch_dir(launch, kNowNs);
  EXPECT_TRUE(fs::exists(day));
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(future));
  EXPECT_FALSE(fs::exists(any_name));
  EXPECT_TRUE(fs::exists(launch / "old-file"));
}

TEST(Sweep, NothingGoesBefore1970OrWithoutALaunchFolder) {
  TempDir dir;
  const fs::path launch = dir / "launch";
  const auto old = run_aged(launch, "old", 10 * 86400);
  // A now_ns of -1 returns before any listing, so even a ten-day-old run survives.
  sweep_launch_dir(launch, -1);
  EXPECT_TRUE(fs::exists(old));
  fs::create_directories(launch / "pre-epoch");
  set_mtime(launch / "pre-epoch", -100);
  sweep_launch_dir(launch, kNowNs);
  EXPECT_TRUE(fs::exists(launch / "pre-epoch"));
  EXPECT_FALSE(fs::exists(old));
  sweep_launch_dir(dir / "none", kNowNs);  // must not fail
}

TEST(Sweep, StartUpSweepLooksInTheHomeDirectory) {
  TempHome home;
  const fs::path launch = home / ".morvane/launch";
  write_file(launch / "1-1/runtime/.lock", "1");
  // Time 1000 is far more than a day before the real clock, while 2-1 keeps its fresh write time.
  set_mtime(launch / "1-1", 1000);
  write_file(launch / "2-1/runtime/.lock", "1");
  sweep_launch_runs();
  EXPECT_FALSE(fs::exists(launch / "1-1"));
  EXPECT_TRUE(fs::exists(launch / "2-1"));
}

}  // namespace
}  // namespace morvane
