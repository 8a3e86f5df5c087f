// Which project configuration a working directory holds, and the trust rule
// that refuses an unattended launch there without the user's confirmation.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "profiles/loadout.h"

namespace morvane {

struct PreflightFile {
  std::string_view relative_path;  // "/"-separated, appended to the directory as it is
  std::string_view label;
};

// The project files and directories an agent picks up, in report order.
inline constexpr std::array<PreflightFile, 7> PREFLIGHT_FILES = {{
    {".claude/settings.json", "Project settings"},
    {".claude/settings.local.json", "Local settings"},
    {".claude/hooks", "Hooks"},
    {"CLAUDE.md", "CLAUDE.md"},
    {"CLAUDE.local.md", "CLAUDE.local.md"},
    {".mcp.json", "Project MCP"},
    {".claude/skills", "Project skills"},
}};

// The labels of the rows of PREFLIGHT_FILES present under `dir` (taken as it
// is; the empty text is the current directory), in table order. An item of
// any kind counts, links followed; a failed query counts as absent. Never
// fails.
std::vector<std::string> preflight_workdir(std::string_view dir);

// True when a launch runs without the user watching over it: it skips the
// permission prompts, or it is given a prompt that is not blank.
bool runs_unattended(const Loadout& loadout);

// The trust rule: an unattended launch that is not `confirmed` is refused
// when `workdir` holds any project configuration ("Trust required: {dir}
// contains {labels} — launch with -p/skip-perms refused without
// confirmation."). Only such a launch looks at the directory at all.
[[nodiscard]] Result<void> check_trust(const Loadout& loadout, std::string_view workdir,
                                       bool confirmed);

}  // namespace morvane
