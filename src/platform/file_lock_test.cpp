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

TEST(FileLock, ExcludesASecondHolderUntilReleased) {
  TempDir tmp;
  auto first = FileLock::acquire(tmp / "x.lock");
  ASSERT_TRUE(first) << first.error();
  std::atomic<bool> taken{false};
  std::thread second([&] {
    auto lock = FileLock::acquire(tmp / "x.lock");
    taken = lock.has_value();
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(taken);  // still waiting
  { FileLock released = std::move(*first); }
  second.join();
  EXPECT_TRUE(taken);
}

TEST(FileLock, FailsWhereNoFileCanBeMade) {
  TempDir tmp;
  EXPECT_FALSE(FileLock::acquire(tmp / "no-such-dir" / "x.lock"));
}

}  // namespace
}  // namespace morvane::platform
