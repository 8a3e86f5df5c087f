// Reading the agent's own JSON configuration files (`~/.claude.json`, a
// project's `.mcp.json`), which the program only ever reads.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/path_text.h"

namespace morvane {

// The file's JSON value. Nothing when the file is missing or unreadable (not
// a regular file, or larger than MAX_CONFIG_FILE_BYTES), is not valid UTF-8
// or is not valid JSON (nested deeper than MAX_JSON_DEPTH): such a file
// contributes nothing, and no caller reports it.
std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path);

// The member of `config`'s "projects" object whose key is `dir` as text.
// With the exact spelling the key must be the same bytes: another letter
// case, other separators or a trailing separator name another project. With
// the Windows spelling a key of the same bytes comes first, else the first
// key that names the same path (same_path_text: either separator, the drive
// letter in any case, no trailing separator); other letters still count.
// Nothing when there is none.
const nlohmann::json* project_member(const nlohmann::json& config, const std::filesystem::path& dir,
                                     platform::PathSpelling spelling = platform::path_spelling());

}  // namespace morvane
