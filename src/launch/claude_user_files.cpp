/*
 * Reads the user's claude files to build a run's settings text and to tell whether claude already
 * trusts a folder, and words the notice about the skills folder. Both readers treat a missing or
 * malformed file as adding nothing, and folder comparison reads backslashes as forward slashes.
 */
#include "launch/claude_user_files.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "mcp/config_file.h"

namespace morvane {
namespace {

std::string forward_slashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// `ancestor` is `dir` itself or a folder above it, whole components only.
bool at_or_above(std::string_view ancestor, std::string_view dir) {
  while (ancestor.size() > 1 && ancestor.ends_with('/')) ancestor.remove_suffix(1);
  // Trailing slashes are dropped except for a lone "/": "/h/.morvane/" matches
  // "/h/.morvane/launch" at the "/" after it, "/h/.morv" fails there on "a", and "/" matches every
  // absolute dir.
  if (ancestor.empty() || !dir.starts_with(ancestor)) return false;
  return dir.size() == ancestor.size() || ancestor.ends_with('/') || dir[ancestor.size()] == '/';
}

}  // namespace

Result<std::string> run_settings_text(const std::filesystem::path& home) {
  // ordered_json keeps insertion order: this key first, then the login keys in kLoginSettingKeys
  // order; the user's own value of this key is never read.
  nlohmann::ordered_json settings = {{"disableBundledSkills", true}};
  if (const auto user = read_config_file(home / ".claude" / "settings.json");
      user && user->is_object()) {
    for (const std::string_view key : kLoginSettingKeys) {
      const auto it = user->find(key);
      if (it == user->end()) continue;
      const bool fits = key == "env" ? it->is_object() : it->is_string();
      if (fits) settings[std::string(key)] = *it;
    }
  }
  try {
    // dump throws when a copied text is not valid UTF-8; that message becomes the error.
    return settings.dump(2);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

bool claude_trusts(const std::filesystem::path& home, std::string_view dir) {
  const auto config = read_config_file(home / ".claude.json");
  if (!config || !config->is_object()) return false;
  const auto projects = config->find("projects");
  if (projects == config->end() || !projects->is_object()) return false;
  const std::string target = forward_slashes(dir);
  for (const auto& [key, project] : projects->items()) {
    if (!project.is_object()) continue;
    const auto accepted = project.find("hasTrustDialogAccepted");
    // Only the JSON value true counts; a text such as "yes" does not equal it.
    if (accepted != project.end() && *accepted == true &&
        at_or_above(forward_slashes(key), target)) {
      return true;
    }
  }
  return false;
}

std::string skills_folder_notice(std::size_t skill_count, std::string_view skills_root) {
  const std::string skills =
      std::to_string(skill_count) + (skill_count == 1 ? " skill is" : " skills are");
  return "This loadout's " + skills + " in " + std::string(skills_root) +
         "\nclaude will ask whether to add that directory: answer \"Yes, add it\" to load " +
         (skill_count == 1 ? "it" : "them") + " (the answer lasts for this run only).";
}

}  // namespace morvane
