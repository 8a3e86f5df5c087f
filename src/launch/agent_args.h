// What a launch runs: the agent program and its argument list. Pure
// functions of the loadout's texts; they touch nothing and cannot fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "profiles/loadout.h"

namespace morvane {

// True when a prompt is present and not blank (Unicode White_Space at both
// ends does not count). It is then passed untrimmed.
bool prompt_given(const std::optional<std::string>& prompt);

// The program the script calls for `agent`: codex only for exactly "codex"
// (byte for byte, case-sensitive), claude for every other text. Under
// PowerShell (Windows) they are "codex.cmd" and "claude.exe".
std::string_view agent_executable(std::string_view agent,
                                  platform::ScriptKind kind = platform::launcher_script_kind());

// claude's 9 to 17 arguments: the run's project-only setting sources, its
// skills root, settings file and MCP configuration, then "--model" and
// "--effort" when given, "--dangerously-skip-permissions" when asked for,
// and last "-p", "--" and the prompt when one is given: after "--" a prompt
// that begins with "-" is never read as an option. A model or effort is
// given when present and not empty; a blank one is passed as it is.
std::vector<std::string> claude_args(const Loadout& loadout, std::string_view skills_root,
                                     std::string_view settings_file, std::string_view mcp_config);

// codex's 2 to 9 arguments: "exec" and "--skip-git-repo-check" when a prompt
// is given (the user chose the directory, git work tree or not), "-C" and
// the working directory, "-m" and the model when given, the bypass switch
// when permissions are skipped, and last "--" and the prompt. The effort is
// never passed.
std::vector<std::string> codex_args(const Loadout& loadout, std::string_view workdir);

}  // namespace morvane
