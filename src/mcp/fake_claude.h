// Test helper: a `claude` program of the test's own, first on PATH.
#pragma once

#include <string_view>

#include "testing/temp_home.h"

namespace morvane::testing {

// Puts an executable `claude` running the POSIX shell `script` into a fresh
// directory and that directory first on PATH, for the life of the object.
class FakeClaude {
 public:
  explicit FakeClaude(std::string_view script);
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv path_;
};

// PATH holding only an empty directory, so no `claude` can be found.
class NoClaude {
 public:
  NoClaude();

 private:
  TempDir dir_;
  ScopedEnv path_;
};

}  // namespace morvane::testing
