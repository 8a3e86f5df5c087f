// How a command's arguments arrive from the page and how they are read. Every
// reader answers the value or the exact text the page is shown; a command
// reads its keys one at a time and stops at the first that fails.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json_describe.h"
#include "base/result.h"

namespace morvane {

// Arguments sent as raw bytes instead of JSON.
struct RawBytes {
  std::string data;
};

// A command's arguments: a parsed JSON value (the page always sends an
// object) or raw bytes.
using Payload = std::variant<nlohmann::json, RawBytes>;

// Reads a record from the JSON value of one key; the error is the reason
// text, placed after the "invalid args" prefix.
template <class T>
using RecordReader = std::function<Result<T>(const nlohmann::json&)>;

// The texts of the argument readers, exposed for the record readers that
// share them.
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason);

[[nodiscard]] Result<std::string> read_string_arg(std::string_view command, std::string_view key,
                                                  const Payload& payload);

// Absent or null gives nothing.
[[nodiscard]] Result<std::optional<std::string>> read_optional_string_arg(std::string_view command,
                                                                          std::string_view key,
                                                                          const Payload& payload);

[[nodiscard]] Result<bool> read_bool_arg(std::string_view command, std::string_view key,
                                         const Payload& payload);

namespace detail {
// The value of a required key, or the text that refuses it.
Result<const nlohmann::json*> required_value(std::string_view command, std::string_view key,
                                             const Payload& payload);
}  // namespace detail

// A required record: a missing key or bytes are refused as for any key; any
// value, null included, goes to `reader`, whose error becomes the reason.
template <class T>
[[nodiscard]] Result<T> read_record_arg(std::string_view command, std::string_view key,
                                        const Payload& payload, const RecordReader<T>& reader) {
  auto value = detail::required_value(command, key, payload);
  if (!value) return fail(std::move(value.error()));
  auto record = reader(**value);
  if (!record) return fail(invalid_args_text(command, key, record.error()));
  return record;
}

}  // namespace morvane
