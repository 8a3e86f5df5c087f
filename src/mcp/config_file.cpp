#include "mcp/config_file.h"

#include "platform/regular_file.h"
#include "base/json_parse.h"
#include "platform/path_text.h"
#include "text/utf8.h"

namespace morvane {

std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path) {
  const auto bytes = platform::read_regular_file(path, platform::MAX_CONFIG_FILE_BYTES);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return parse_json(*bytes);
}

const nlohmann::json* project_member(const nlohmann::json& config,
                                     const std::filesystem::path& dir) {
  if (!config.is_object()) return nullptr;
  const auto projects = config.find("projects");
  if (projects == config.end() || !projects->is_object()) return nullptr;
  const auto member = projects->find(platform::path_text(dir));
  return member == projects->end() ? nullptr : &*member;
}

}  // namespace morvane
