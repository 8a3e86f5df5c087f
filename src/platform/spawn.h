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

// Starts `program`, found through the system's program search, with `args`,
// each element reaching it as one argument, never seen by a shell. The child
// inherits the environment unchanged; its standard streams are the null
// device and it holds none of this process's other handles. It is never
// waited for and its exit is never observed: it does not stay behind as a
// child of this process. Returns once it has started. The error is the
// system's message why it could not start (not found, not runnable, or a
// current directory that cannot be entered).
[[nodiscard]] Result<void> spawn_detached(std::string_view program,
                                          std::span<const std::string> args,
                                          const SpawnOptions& options = {});

}  // namespace morvane::platform
