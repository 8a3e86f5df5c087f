// How a JSON value met where another was expected is named in error texts
// ("invalid type: {found}, expected a string"), shared by the argument
// readers and the record readers.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane {

// "null", "boolean `true`", "integer `7`", "floating point `1.5`" (a whole
// number keeps one decimal place: "floating point `1.0`"), "string \"…\""
// with quotes, backslashes and control characters escaped, "sequence" for an
// array, "map" for an object.
std::string describe_json_value(const nlohmann::json& value);

// The description of a string value alone: `string "…"`.
std::string describe_json_string(std::string_view text);

}  // namespace morvane
