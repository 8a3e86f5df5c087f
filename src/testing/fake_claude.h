// Test helper: a `claude` program of the test's own, first on PATH.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "testing/temp_home.h"

namespace morvane::testing {

// What a fake `claude` prints, byte for byte, and how it ends.
struct FakeReply {
  std::string out = {};
  std::string err = {};
  int exit_code = 0;
};

// Puts an executable `claude` into a fresh directory and that directory first
// on PATH, for the life of the object.
class FakeClaude {
 public:
  // `claude --version` prints `version` (when given) and succeeds; every other
  // call gives `reply`. Written as a form the system runs itself (a sh script
  // on POSIX, a .cmd file on Windows), so tests using it run everywhere.
  explicit FakeClaude(FakeReply reply, std::optional<std::string> version = std::nullopt);
  // Runs the POSIX shell `script` with the call's arguments. POSIX systems only.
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

namespace fake_claude_detail {

// Defined once per system.
extern const char kPathSeparator;
// PATH with `dir` first.
std::string path_with_first(const std::filesystem::path& dir);
// Writes `claude` into `dir`: with --version it prints version.txt of `dir`
// when that file exists; otherwise out.txt, then err.txt to standard error,
// then it exits with `exit_code`.
void write_replying_program(const std::filesystem::path& dir, int exit_code);

}  // namespace fake_claude_detail
}  // namespace morvane::testing
