// Skill reading: one skill root into SkillInfo records. A skill is a
// directory holding a SKILL.md; its front matter gives name, description and
// allowed tools, and its tree gives size, file count and newest change.
// Nothing here fails: what cannot be read contributes nothing or defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skills/skill_info.h"

namespace morvane {

// Appends one record per skill directly under `root`, in listing order. A
// root that cannot be listed appends nothing.
void scan_skill_root(const std::filesystem::path& root, std::string_view scope,
                     const std::optional<std::string>& plugin, std::vector<SkillInfo>& out);

}  // namespace morvane
