// Finding the programs Morvane starts by name (cmd.exe for the claude
// runner, wt.exe and powershell.exe for a launch).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::platform::win32 {

// The full path of program `name` (".exe" added when the name has no
// extension), from the application's own directory, the system directory,
// the Windows directory, then each directory of PATH in order. Never the
// current directory: a program planted in the folder the application was
// started from, or in a project, cannot run in its place. Nothing when no
// directory holds it.
std::optional<std::wstring> find_program(std::wstring_view name);

}  // namespace morvane::platform::win32
