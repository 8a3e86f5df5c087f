/*
 * Reads a JSON configuration file under a size bound and looks up the entry for a directory inside
 * its projects object.
 */
#include "mcp/config_file.h"

#include "base/json_parse.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "skills/project_root.h"
#include "text/utf8.h"

namespace morvane {

std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path) {
  const auto bytes = platform::read_regular_file(path, platform::MAX_CONFIG_FILE_BYTES);
  // A missing, oversized or non-UTF-8 file gives nothing before any parsing.
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return parse_json(*bytes);
}

const nlohmann::json* project_member(const nlohmann::json& config, const std::filesystem::path& dir,
                                     platform::PathSpelling spelling) {
  if (!config.is_object()) return nullptr;
  const auto projects = config.find("projects");
  if (projects == config.end() || !projects->is_object()) return nullptr;
  const std::string text = platform::path_text(dir);
  // An exact key match wins under any spelling. Only the Windows spelling then scans for the first
  // key naming the same path.
  if (const auto member = projects->find(text); member != projects->end()) return &*member;
  if (spelling != platform::PathSpelling::kWindows) return nullptr;
  for (auto member = projects->begin(); member != projects->end(); ++member) {
    if (same_path_text(member.key(), text)) return &*member;
  }
  return nullptr;
}

}  // namespace morvane
