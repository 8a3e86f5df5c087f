// Any bytes as installed_plugins.json: no crash, no hang, and no plugin name
// keeps an "@".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skills/skill_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto roots =
      morvane::parse_plugin_list(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& root : roots) {
    if (root.name.find('@') != std::string::npos) std::abort();
  }
  return 0;
}
