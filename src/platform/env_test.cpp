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
  ScopedEnv d("MORVANE_TEST_D", "/home/\xFF");
  EXPECT_EQ(env_text("MORVANE_TEST_D"), std::nullopt);
}

}  // namespace
}  // namespace morvane::platform
