#include "base/json_parse.h"

namespace morvane {
namespace {

// Thrown out of the parser's callback: the only way to stop it at once.
struct TooDeep {};

}  // namespace

std::optional<nlohmann::json> parse_json(std::string_view text) {
  using nlohmann::json;
  // The callback hears of every container before it is entered; `depth`
  // counts the containers around it.
  const json::parser_callback_t bound = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start ||
         event == json::parse_event_t::array_start) &&
        static_cast<std::size_t>(depth) >= MAX_JSON_DEPTH) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    json value = json::parse(text, bound, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

}  // namespace morvane
