#include "lib/command_args.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace morvane {
namespace {

using nlohmann::json;

// A string as a debugging view writes it: in double quotes, with quotes,
// backslashes and control characters escaped.
std::string quoted_debug(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// The shortest text that reads back as the same double, in plain decimal
// notation; a whole number keeps one decimal place ("1.0").
std::string float_text(double d) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buf, end) : std::to_string(d);
  if (std::isfinite(d) && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return invalid_args_text(command, key,
                           "command " + std::string(command) + " missing required key " +
                               std::string(key));
}

std::string mismatch_text(std::string_view command, std::string_view key, const json& found,
                          std::string_view wanted) {
  return invalid_args_text(command, key,
                           "invalid type: " + describe_json_value(found) + ", expected " +
                               std::string(wanted));
}

// The value of `key`, nothing when absent; the bytes text when the payload
// is not JSON.
Result<const json*> lookup(std::string_view command, std::string_view key,
                           const Payload& payload) {
  if (std::holds_alternative<RawBytes>(payload)) {
    return fail(invalid_args_text(command, key,
                                  "command " + std::string(command) + " expected a value for key " +
                                      std::string(key) + " but the IPC call used a bytes payload"));
  }
  const json& args = std::get<json>(payload);
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string: return "string " + quoted_debug(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "bytes";
  }
}

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

namespace detail {
Result<const json*> required_value(std::string_view command, std::string_view key,
                                   const Payload& payload) {
  auto value = lookup(command, key, payload);
  if (!value) return value;
  // Only an absent key is missing; a null is a value of the wrong type.
  if (*value == nullptr) return fail(missing_key_text(command, key));
  return value;
}
}  // namespace detail

Result<std::string> read_string_arg(std::string_view command, std::string_view key,
                                    const Payload& payload) {
  auto value = detail::required_value(command, key, payload);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_string()) return fail(mismatch_text(command, key, **value, "a string"));
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> read_optional_string_arg(std::string_view command,
                                                            std::string_view key,
                                                            const Payload& payload) {
  auto value = lookup(command, key, payload);
  if (!value) return fail(std::move(value.error()));
  if (*value == nullptr || (*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string()) return fail(mismatch_text(command, key, **value, "a string"));
  return std::optional<std::string>((*value)->get<std::string>());
}

Result<bool> read_bool_arg(std::string_view command, std::string_view key,
                           const Payload& payload) {
  auto value = detail::required_value(command, key, payload);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_boolean()) return fail(mismatch_text(command, key, **value, "a boolean"));
  return (*value)->get<bool>();
}

}  // namespace morvane
