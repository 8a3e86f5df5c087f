// Any bytes through both loadout readers: no crash, and whatever the text
// reader accepts is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "profiles/loadout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto list = morvane::loadouts_from_json_text(text)) {
    auto again = morvane::loadouts_from_json_text(morvane::loadouts_to_pretty_json(*list));
    if (!again || *again != *list) std::abort();
    auto compact = morvane::loadouts_from_json_text(morvane::loadouts_to_json(*list));
    if (!compact || *compact != *list) std::abort();
  }

  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) {
    (void)morvane::loadout_from_json(value);
    if (value.is_array()) {
      for (const auto& element : value) {
        (void)morvane::loadout_from_json(element);
        (void)morvane::skill_ref_from_json(element);
        (void)morvane::mcp_ref_from_json(element);
      }
    }
  }
  return 0;
}
