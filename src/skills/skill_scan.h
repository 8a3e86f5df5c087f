// The skill catalogue: every skill the agent can see on this machine, in one
// sorted list, and its JSON form.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "skills/skill_info.h"

namespace morvane {

// One installed plugin: its name (the key's text before its first "@") and
// the directory it is installed in, taken as written.
struct PluginRoot {
  std::string name;
  std::filesystem::path install_path;

  bool operator==(const PluginRoot&) const = default;
};

// Scans the personal root (~/.claude/skills), the project root's
// .claude/skills when a project root is found, and each installed plugin's
// skills folder, then sorts by skill_name_order (stable). Reads everything
// afresh; never fails: whatever cannot be read contributes no records.
std::vector<SkillInfo> scan_all_skills();

// True when a's name, lower-cased by the full Unicode mapping, is smaller
// byte by byte than b's.
bool skill_name_order(const SkillInfo& a, const SkillInfo& b);

// The compact JSON array of the records: twelve members each, in declared
// order, absent optionals as null.
std::string skills_to_json(const std::vector<SkillInfo>& skills);

// The plugins of an installed_plugins.json text, in ascending byte order of
// their keys. Text that is not strict JSON of the expected shape gives none.
std::vector<PluginRoot> parse_plugin_list(std::string_view bytes);

// The plugins of <home>/.claude/plugins/installed_plugins.json; none when the
// file is missing or unreadable.
std::vector<PluginRoot> read_plugin_list(const std::filesystem::path& home);

}  // namespace morvane
