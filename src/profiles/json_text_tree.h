// JSON text read into a tree that keeps what a parsed value forgets: the
// members of an object in the order of the text, repeated keys included.
#pragma once

#include <cstddef>
#include <functional>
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

// Takes one element of a top-level array; an error is kept as the read's.
using JsonElementSink = std::function<Result<void>(const JsonTextValue& element)>;

// As above, for a text that is meant to hold one array of records: each
// element of the top-level array is handed to `element` as soon as it is
// complete and then dropped, so the tree of one element at a time is in
// memory, never the whole; `kept_depth` still counts from the array. The
// answer is then the empty array. A top-level value that is not an array is
// answered with its kind only, nothing below it. The error is the JSON
// reader's message when the text is malformed anywhere, else the first
// error `element` answered (later elements are then parsed but not handed
// on).
[[nodiscard]] Result<JsonTextValue> read_json_text_elements(std::string_view text,
                                                            std::size_t kept_depth,
                                                            const JsonElementSink& element);

}  // namespace morvane
