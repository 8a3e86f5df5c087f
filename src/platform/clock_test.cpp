/*
 * Checks that now_secs is the wall clock truncated to whole seconds, allowing one second between
 * reads.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace morvane::platform {
namespace {

TEST(NowSecs, WholeSecondsOfTheClock) {
  const std::uint64_t before = static_cast<std::uint64_t>(unix_now_ns() / 1'000'000'000);
  const std::uint64_t got = now_secs();
  EXPECT_GE(got, before);
  EXPECT_LE(got, before + 1);
}

}  // namespace
}  // namespace morvane::platform
