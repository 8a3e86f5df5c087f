// Starting a detached process with the creation flags a caller needs; the
// shared body of spawn_detached and the launch terminal.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::platform::win32 {

// Starts `program` (found by the system's program search) with `args`, the
// command line built with the standard quoting, inheriting no handles; both
// process handles are closed at once. The error is the system's message.
[[nodiscard]] Result<void> start_detached(std::string_view program,
                                          std::span<const std::string> args,
                                          const std::optional<std::filesystem::path>& current_dir,
                                          DWORD creation_flags);

}  // namespace morvane::platform::win32
