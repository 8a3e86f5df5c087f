#include "platform/terminal.h"

#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/win32/start.h"
#include "platform/windows_rules.h"

namespace morvane::platform {

ScriptKind launcher_script_kind() { return ScriptKind::kPowerShell; }

std::string_view launcher_script_name() { return "launcher.ps1"; }

Result<void> open_terminal(const std::filesystem::path& script,
                           const std::filesystem::path& workdir, std::string_view workdir_text) {
  const std::string script_text = path_text(script);
  // Windows Terminal opens its own window; why it could not start is of no
  // interest once PowerShell in a console of its own can take over.
  if (win32::start_detached("wt.exe", windows::windows_terminal_args(workdir_text, script_text),
                            std::nullopt, 0)) {
    return {};
  }
  return win32::start_detached("powershell", windows::powershell_args(script_text), workdir,
                               CREATE_NEW_CONSOLE);
}

}  // namespace morvane::platform
