#include "platform/terminal.h"

#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/spawn.h"

namespace morvane::platform {

ScriptKind launcher_script_kind() { return ScriptKind::kPosixShell; }

std::string_view launcher_script_name() { return "launcher.sh"; }

Result<void> open_terminal(const std::filesystem::path& script,
                           const std::filesystem::path& workdir, std::string_view) {
  // Debian's x-terminal-emulator and xterm both take the command after -e as
  // separate arguments. The terminal starts in the working directory and the
  // script enters it again, as the Windows script does.
  const std::vector<std::string> args = {"-e", "/bin/sh", path_text(script)};
  const SpawnOptions options{.current_dir = workdir};
  if (spawn_detached("x-terminal-emulator", args, options)) return {};
  return spawn_detached("xterm", args, options);
}

}  // namespace morvane::platform
