// Checks that need a process that cannot read what others may not (POSIX
// test support).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace morvane::testing {

// Runs `check` in a child process that cannot read what others may not:
// as root, the child becomes the user nobody first, after `tree` has been
// opened to others. Passes when `check` returns true.
template <class Check>
void expect_as_unprivileged(const std::filesystem::path& tree, Check check) {
  namespace fs = std::filesystem;
  fs::permissions(tree, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::_Exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace morvane::testing
