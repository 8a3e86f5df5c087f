// Parsing JSON that comes from outside the program: the agent's files, the
// plugin list, the page's messages, a release feed.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace morvane {

// The deepest nesting of arrays and objects any JSON the program reads may
// have (the bound common JSON readers use). Copying, comparing and writing
// a value recurse once per level, so a deeper one would exhaust the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 128;

// The JSON value `text` holds; nothing when it is not valid JSON or nests
// arrays and objects deeper than MAX_JSON_DEPTH. Linear in the length of the
// text, however many members its objects hold; a text too deep is refused at
// its first level too deep, before anything is built.
std::optional<nlohmann::json> parse_json(std::string_view text);

}  // namespace morvane
