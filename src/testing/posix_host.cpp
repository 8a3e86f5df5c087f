/*
 * The POSIX side of the host helpers. mkdtemp makes temp directories, and getenv, setenv and
 * unsetenv handle the environment. utimensat sets timestamps without following links, and a shell
 * script stands in for the terminal. Each call stands alone, and failures become
 * std::runtime_error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane::testing {

bool windows_host() { return false; }

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place in pattern's buffer, so the returned string is
  // the path of the directory it created.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::optional<std::string> get_env(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

void set_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

void set_mtime(const std::filesystem::path& path, long long unix_seconds) {
  timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unix_seconds);
  times[0].tv_nsec = 0;
  // Access time and modification time both get the same value.
  times[1] = times[0];
  // AT_SYMLINK_NOFOLLOW makes a link get its own time rather than its target's.
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed on " + path.string());
  }
}

void write_fake_terminal(const std::filesystem::path& bin) {
  const auto program = bin / "x-terminal-emulator";
  const std::string started = (bin / "started.txt").string();
  // The script writes an empty temp file and then renames it, so a reader waiting for started.txt
  // sees it only once it is complete.
  write_file(program, "#!/bin/sh\n: > '" + started + ".tmp'\n/bin/mv '" + started + ".tmp' '" +
                          started + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace morvane::testing
