#include "profiles/home_dir.h"

#include <gtest/gtest.h>

#include "platform/path_text.h"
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
    // Windows variables are UTF-16: bytes that are not UTF-8 cannot be set
    // there (its unpaired surrogate is tested with the platform layer).
    if (testing::windows_host() && c.userprofile == "/u/\xED\xA0\x80") continue;
    ScopedEnv profile("USERPROFILE", c.userprofile);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::path_text(home_dir()), c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace morvane
