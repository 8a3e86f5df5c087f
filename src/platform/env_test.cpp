#include "platform/env.h"

#include <gtest/gtest.h>

#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using morvane::testing::ScopedEnv;

TEST(EnvText, UnsetInvalidEmptyAndPlain) {
  ScopedEnv a("MORVANE_TEST_A", std::nullopt);
  EXPECT_EQ(env_text("MORVANE_TEST_A"), std::nullopt);
  ScopedEnv b("MORVANE_TEST_B", "");
  EXPECT_EQ(env_text("MORVANE_TEST_B"), "");
  ScopedEnv c("MORVANE_TEST_C", "/home/\xC3\xA9");
  EXPECT_EQ(env_text("MORVANE_TEST_C"), "/home/\xC3\xA9");
  // Windows variables are UTF-16, set from UTF-8 here: its unpaired
  // surrogate is tested with the rest of the Windows layer.
  if (testing::windows_host()) return;
  ScopedEnv d("MORVANE_TEST_D", "/home/\xFF");
  EXPECT_EQ(env_text("MORVANE_TEST_D"), std::nullopt);
}

}  // namespace
}  // namespace morvane::platform
