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

// Starts `program` (found by find_program, never in the current directory)
// with `args`, the command line built with the standard quoting and led by
// `program` as given, inheriting no handles; both process handles are
// closed at once. The error is the system's message ("file not found" when
// no directory holds the program).
[[nodiscard]] Result<void> start_detached(std::string_view program,
                                          std::span<const std::string> args,
                                          const std::optional<std::filesystem::path>& current_dir,
                                          DWORD creation_flags);

}  // namespace morvane::platform::win32
