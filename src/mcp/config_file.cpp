#include "mcp/config_file.h"

#include "platform/fs.h"
#include "text/utf8.h"

namespace morvane {

std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path) {
  const auto bytes = platform::read_file(path);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  auto value = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace morvane
