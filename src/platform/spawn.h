// Starting a program that lives on by itself.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::platform {

struct SpawnOptions {
  // The child's working directory; the caller's when nothing.
  std::optional<std::filesystem::path> current_dir;
};

// Starts `program`, found through the program search (on Windows never in
// the current directory), with `args`,
// each element reaching it as one argument, never seen by a shell. The child
// inherits the environment unchanged; its standard streams are the null
// device and it holds none of this process's other handles. It is never
// waited for and its exit is never observed: it does not stay behind as a
// child of this process. Returns once it has started. The error is the
// system's message why it could not start (not found, not runnable, or a
// current directory that cannot be entered).
// The full path of the program a start by `name` runs: on Windows from the
// application's directory, the system directories, then PATH, never the
// current directory, ".exe" added to a name without an extension; elsewhere
// from the directories of PATH, an empty entry (the current directory) left
// out, and a name holding "/" taken as it is. Nothing when no directory
// holds it.
std::optional<std::filesystem::path> find_program(std::string_view name);

[[nodiscard]] Result<void> spawn_detached(std::string_view program,
                                          std::span<const std::string> args,
                                          const SpawnOptions& options = {});

}  // namespace morvane::platform
