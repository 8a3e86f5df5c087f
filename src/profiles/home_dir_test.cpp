#include "profiles/home_dir.h"

#include <gtest/gtest.h>

#include "testing/temp_home.h"

namespace morvane {
namespace {

using testing::ScopedEnv;

TEST(HomeDir, UserProfileThenHomeThenDot) {
  struct Case {
    std::optional<std::string> userprofile, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/u/profile", "/u/home", "/u/profile"},
      {"", "/u/home", "/u/home"},
      {"/u/\xED\xA0\x80", "/u/home", "/u/home"},  // a lone surrogate is not Unicode
      {" ", "/u/home", " "},
      {std::nullopt, "/u/home/", "/u/home/"},
      {std::nullopt, std::nullopt, "."},
      {"", "", "."},
  };
  for (const auto& c : cases) {
    ScopedEnv profile("USERPROFILE", c.userprofile);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(home_dir().string(), c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace morvane
