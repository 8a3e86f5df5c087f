// The operating-system side of the test helpers, one implementation per
// system (posix_host.cpp, win32_host.cpp).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace morvane::testing {

// True when the tests run on Windows (or under Wine): for the few tests
// whose fixtures only one kind of system can build.
bool windows_host();

// A new, empty directory under the system's temp directory.
std::filesystem::path make_temp_dir();

std::optional<std::string> get_env(const char* name);
void set_env(const char* name, const std::optional<std::string>& value);

// Sets the last-write time of `path` (not following links) in Unix seconds.
void set_mtime(const std::filesystem::path& path, long long unix_seconds);

// Puts a stand-in for the system's terminal into `bin` (x-terminal-emulator
// here, wt.exe on Windows, which needs the test recorder program beside the
// test binary): once started, it writes started.txt beside itself and ends.
// On Windows `bin` also gets codex as npm installs it (codex.cmd, its entry
// script and a stand-in node.exe), which a codex launch looks up there.
// The launch puts `bin` on PATH.
void write_fake_terminal(const std::filesystem::path& bin);

}  // namespace morvane::testing
