#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using namespace std::chrono_literals;
using morvane::testing::TempDir;

TEST(FileLock, ASecondHolderWaitsUntilReleased) {
  TempDir tmp;
  auto first = FileLock::acquire(tmp / "x.lock", 0ms);
  ASSERT_TRUE(first && *first) << (first ? "not taken" : first.error());
  std::atomic<bool> taken{false};
  std::thread second([&] {
    auto lock = FileLock::acquire(tmp / "x.lock", 60s);
    taken = lock && lock->has_value();
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(taken);  // still waiting
  { FileLock released = std::move(**first); }
  second.join();
  EXPECT_TRUE(taken);
}

// A holder that never lets go: the wait ends with nothing, and the lock is
// free again for the next one once the holder is gone, even though a wait
// was given up while it held the lock.
TEST(FileLock, AWaitGivesUpAfterItsTime) {
  TempDir tmp;
  auto holder = FileLock::acquire(tmp / "x.lock", 0ms);
  ASSERT_TRUE(holder && *holder);
  for (const auto wait : {0ms, 300ms}) {
    auto refused = FileLock::acquire(tmp / "x.lock", wait);
    ASSERT_TRUE(refused) << refused.error();
    EXPECT_FALSE(refused->has_value()) << wait.count();
  }
  holder->reset();
  auto next = FileLock::acquire(tmp / "x.lock", 60s);
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE(next->has_value());
}

TEST(FileLock, FailsWhereNoFileCanBeMade) {
  TempDir tmp;
  EXPECT_FALSE(FileLock::acquire(tmp / "no-such-dir" / "x.lock", 0ms));
}

}  // namespace
}  // namespace morvane::platform
