/*
 * Reads named arguments out of a command's Payload and builds the error texts the page shows.
 * lookup is the shared first step: it refuses a bytes payload, and on JSON it returns a pointer to
 * the key's value, or nullptr when the key is absent or the payload is not an object.
 * required_value turns that nullptr into the missing-key text. The typed readers then check the
 * JSON type and copy the value out. Every error is wrapped by invalid_args_text, so each one
 * starts by naming the key and the command.
 */
#include "lib/command_args.h"

namespace morvane {
namespace {

using nlohmann::json;

// For command delete_profile and key id this gives "invalid args `id` for command
// `delete_profile`: command delete_profile missing required key id".
std::string missing_key_text(std::string_view command, std::string_view key) {
  return invalid_args_text(
      command, key,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

// describe_json_value supplies the found type and value, such as integer `7` or null.
std::string mismatch_text(std::string_view command, std::string_view key, const json& found,
                          std::string_view wanted) {
  return invalid_args_text(
      command, key,
      "invalid type: " + describe_json_value(found) + ", expected " + std::string(wanted));
}

// The value of `key`, nothing when absent; the bytes text when the payload
// is not JSON.
Result<const json*> lookup(std::string_view command, std::string_view key, const Payload& payload) {
  if (std::holds_alternative<RawBytes>(payload)) {
    return fail(invalid_args_text(command, key,
                                  "command " + std::string(command) + " expected a value for key " +
                                      std::string(key) + " but the IPC call used a bytes payload"));
  }
  const json& args = std::get<json>(payload);
  // A non-object such as an array has no keys, so every key reads as absent and a required one is
  // reported missing rather than mistyped.
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  // The pointer aims into the payload's own JSON, so it is valid only while the payload lives.
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

namespace detail {
Result<const json*> required_value(std::string_view command, std::string_view key,
                                   const Payload& payload) {
  auto value = lookup(command, key, payload);
  // A failed lookup, meaning a bytes payload, passes its error through unchanged.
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
  // Unlike the required readers, this one treats an explicit null as absent, while an empty string
  // is still a present, empty value.
  if (*value == nullptr || (*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string()) return fail(mismatch_text(command, key, **value, "a string"));
  return std::optional<std::string>((*value)->get<std::string>());
}

Result<bool> read_bool_arg(std::string_view command, std::string_view key, const Payload& payload) {
  auto value = detail::required_value(command, key, payload);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_boolean()) return fail(mismatch_text(command, key, **value, "a boolean"));
  return (*value)->get<bool>();
}

}  // namespace morvane
