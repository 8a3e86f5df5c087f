// What a claude run takes from the user's own claude files, which it only
// reads: the keys that say how claude logs in, and whether claude already
// trusts the folder that holds the run's skills.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane {

// The keys of `~/.claude/settings.json` a run keeps, in this order: how
// claude logs in and which provider it talks to. Everything else of the
// user's settings (hooks, permissions, plugins, model) stays out of a run.
inline constexpr std::string_view kLoginSettingKeys[] = {"apiKeyHelper", "env", "awsAuthRefresh",
                                                         "awsCredentialExport", "forceLoginMethod"};

// The run's settings file: "disableBundledSkills" true (no skills beside the
// chosen ones), then each login key of `<home>/.claude/settings.json` whose
// value has the kind claude expects (a text; an object for "env"), copied
// whole. A missing, unreadable or invalid file adds nothing. Pretty-printed
// with two-space indentation and no final line break. Fails only with the
// JSON writer's message.
[[nodiscard]] Result<std::string> run_settings_text(const std::filesystem::path& home);

// True when `<home>/.claude.json` names `dir` or a folder above it as a
// project whose trust question the user accepted: claude then adds `dir`
// without asking. Paths compare byte for byte, "\" read as "/".
bool claude_trusts(const std::filesystem::path& home, std::string_view dir);

// The lines the launcher script prints before an interactive claude that
// will ask whether to add the run's skills folder.
std::string skills_folder_notice(std::size_t skill_count, std::string_view skills_root);

}  // namespace morvane
