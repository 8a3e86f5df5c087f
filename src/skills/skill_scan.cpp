/*
 * Builds the skill catalogue. scan_all_skills gathers records from the personal root, a project
 * root when one is found, and each plugin root in installed_plugins.json, then sorts them by
 * lower-cased name. skills_to_json writes the records as a compact JSON array built by hand. The
 * plugin file is parsed strictly, and any fault there gives no plugins instead of an error. Roots
 * are scanned in a fixed order, and the stable sort keeps that order among equal names.
 */
#include "skills/skill_scan.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>

#include "base/json_parse.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "profiles/home_dir.h"
#include "skills/project_root.h"
#include "skills/skill_reading.h"
#include "text/unicode.h"

namespace morvane {
namespace {

void append_json_string(std::string& out, std::string_view s) {
  // Compact output with ASCII escaping off, so é stays raw UTF-8; invalid UTF-8 is replaced
  // instead of throwing.
  out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_json_optional(std::string& out, const std::optional<std::string>& s) {
  if (s) {
    append_json_string(out, *s);
  } else {
    out += "null";
  }
}

// The members are written in this fixed order. Numbers go through std::to_string, so a uint64
// maximum prints exactly.
void append_skill(std::string& out, const SkillInfo& s) {
  out += "{\"name\":";
  append_json_string(out, s.name);
  out += ",\"scope\":";
  append_json_string(out, s.scope);
  out += ",\"plugin\":";
  append_json_optional(out, s.plugin);
  out += ",\"description\":";
  append_json_string(out, s.description);
  out += ",\"allowed_tools\":";
  append_json_optional(out, s.allowed_tools);
  out += ",\"size_bytes\":" + std::to_string(s.size_bytes);
  out += ",\"size_human\":";
  append_json_string(out, s.size_human);
  out += ",\"file_count\":" + std::to_string(s.file_count);
  out += ",\"modified\":";
  append_json_string(out, s.modified);
  out += ",\"modified_ts\":" + std::to_string(s.modified_ts);
  out += ",\"desc_quality\":";
  append_json_string(out, s.desc_quality);
  out += ",\"path\":";
  append_json_string(out, s.path);
  out += '}';
}

// Sorts by lower-cased name, stably, lower-casing each name once.
void sort_by_name(std::vector<SkillInfo>& skills) {
  if (skills.size() < 2) return;
  std::vector<std::string> keys;
  keys.reserve(skills.size());
  for (const SkillInfo& s : skills) keys.push_back(text::to_lower(s.name));
  std::vector<std::size_t> order(skills.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices against precomputed keys lower-cases each name once. Stability keeps personal,
  // project, then plugin order among equal keys.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<SkillInfo> sorted;
  sorted.reserve(skills.size());
  // order is a permutation of the indices, so each record is moved out exactly once.
  for (const std::size_t i : order) sorted.push_back(std::move(skills[i]));
  skills = std::move(sorted);
}

}  // namespace

std::vector<SkillInfo> scan_all_skills() {
  const std::filesystem::path home = home_dir();
  std::vector<SkillInfo> skills;
  scan_skill_root(home / ".claude" / "skills", "personal", std::nullopt, skills);
  // The project scan runs only when find_project_root returns a path.
  if (const auto project = find_project_root()) {
    scan_skill_root(*project / ".claude" / "skills", "project", std::nullopt, skills);
  }
  // Plugins are scanned in the list's order, which parse_plugin_list returns as ascending key byte
  // order.
  for (const PluginRoot& plugin : read_plugin_list(home)) {
    scan_skill_root(plugin.install_path / "skills", "plugin", plugin.name, skills);
  }
  sort_by_name(skills);
  return skills;
}

bool skill_name_order(const SkillInfo& a, const SkillInfo& b) {
  // std::string compares as unsigned bytes, which is UTF-8 code point order.
  return text::to_lower(a.name) < text::to_lower(b.name);
}

std::string skills_to_json(const std::vector<SkillInfo>& skills) {
  std::string out = "[";
  for (std::size_t i = 0; i < skills.size(); ++i) {
    if (i > 0) out += ',';
    append_skill(out, skills[i]);
  }
  out += ']';
  return out;
}

std::vector<PluginRoot> parse_plugin_list(std::string_view bytes) {
  // The reader would skip a byte-order mark; strict JSON has none.
  if (bytes.starts_with("\xEF\xBB\xBF")) return {};
  const std::optional<nlohmann::json> parsed = parse_json(bytes);
  if (!parsed || !parsed->is_object()) return {};
  const nlohmann::json& doc = *parsed;
  const auto plugins = doc.find("plugins");
  if (plugins == doc.end() || !plugins->is_object()) return {};
  std::vector<PluginRoot> roots;
  // The object's members come in ascending byte order of their keys.
  for (const auto& [key, installs] : plugins->items()) {
    if (!installs.is_array()) continue;
    for (const nlohmann::json& install : installs) {
      if (!install.is_object()) continue;
      const auto path = install.find("installPath");
      if (path == install.end() || !path->is_string()) continue;
      // The JSON text is UTF-8, and the path is made from it as UTF-8.
      roots.push_back(PluginRoot{key.substr(0, key.find('@')),
                                 platform::path_from_text(path->get_ref<const std::string&>())});
      // Only the first install record with a string installPath counts for each plugin.
      break;
    }
  }
  return roots;
}

std::vector<PluginRoot> read_plugin_list(const std::filesystem::path& home) {
  const Result<std::string> bytes = platform::read_regular_file(
      home / ".claude" / "plugins" / "installed_plugins.json", platform::MAX_CONFIG_FILE_BYTES);
  // Any failed read gives no plugins.
  if (!bytes) return {};
  return parse_plugin_list(*bytes);
}

}  // namespace morvane
