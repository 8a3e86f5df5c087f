// Test helpers for code that touches the disk: a temporary directory that
// the environment's home points at for the life of the object.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "testing/host.h"

namespace morvane::testing {

// A fresh directory under the system's temp directory, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable (or unsets it, for nothing) and puts the old
// value back on destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A temporary home: HOME points at it and USERPROFILE is unset.
class TempHome : public TempDir {
 public:
  TempHome();

 private:
  ScopedEnv home_;
  ScopedEnv profile_;
};

// Changes the working directory for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

// Writes `content` to `path`, creating the parent directories.
void write_file(const std::filesystem::path& path, std::string_view content);

// The whole content of a file ("" when it cannot be read).
std::string read_text(const std::filesystem::path& path);

// Every file and directory below `root`, as UTF-8 text relative to it, with
// the system's separator.
std::set<std::string> relative_tree(const std::filesystem::path& root);

}  // namespace morvane::testing
