// The terminal window a launch runs in.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::platform {

// The language of the launcher script this system's terminal runs.
enum class ScriptKind {
  kPowerShell,  // Windows: runtime/launcher.ps1
  kPosixShell,  // elsewhere: runtime/launcher.sh, run by /bin/sh
};

ScriptKind launcher_script_kind();

// The script's file name inside the run's runtime directory.
std::string_view launcher_script_name();

// Opens a new terminal window that runs `script`, its working directory
// `workdir` (`workdir_text`, its text, where the terminal takes it as an
// argument). On Windows: Windows Terminal, else PowerShell in a new console;
// elsewhere: x-terminal-emulator, else xterm, each as
// `-e /bin/sh <script>`. Never waits for the window. The error is the
// system's message why the last terminal tried could not start.
[[nodiscard]] Result<void> open_terminal(const std::filesystem::path& script,
                                         const std::filesystem::path& workdir,
                                         std::string_view workdir_text);

}  // namespace morvane::platform
