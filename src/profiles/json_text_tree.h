// JSON text read into a tree that keeps what a parsed value forgets: the
// members of an object in the order of the text, repeated keys included.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace morvane {

struct JsonTextValue {
  enum class Kind { kScalar, kArray, kObject };
  Kind kind = Kind::kScalar;
  nlohmann::json scalar;             // null, boolean, number or string
  std::vector<std::string> keys;     // an object's keys, parallel to `items`
  std::vector<JsonTextValue> items;  // an array's elements or an object's values
};

// Reads `text`, which must hold exactly one JSON value with only JSON
// whitespace around it. Values nested inside more than `kept_depth`
// containers are parsed but dropped, so a container nested `kept_depth` deep
// is kept empty with its kind known: memory and the depth of the tree stay
// bounded whatever the text nests, and the parse itself never recurses.
// A text nesting deeper than MAX_JSON_DEPTH is refused as every JSON read
// from outside is. The error is the JSON reader's message.
[[nodiscard]] Result<JsonTextValue> read_json_text_tree(std::string_view text,
                                                        std::size_t kept_depth);

}  // namespace morvane
