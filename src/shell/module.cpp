/*
 * Argument readers shared by the shell's operations, plus the compact JSON writer they answer
 * with. required_string builds on optional_string, so both give the same type-error text, and it
 * adds only the missing case.
 */
#include "shell/module.h"

namespace morvane::shell {

Result<std::optional<std::string>> optional_string(const nlohmann::json& args,
                                                   std::string_view operation,
                                                   std::string_view key) {
  auto value = args.find(key);
  // A null value counts as absent, so {"title": null} reads the same as no title.
  if (value == args.end() || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) {
    return fail(std::string(operation) + ": `" + std::string(key) + "` must be a string");
  }
  return value->get<std::string>();
}

Result<std::string> required_string(const nlohmann::json& args, std::string_view operation,
                                    std::string_view key) {
  auto value = optional_string(args, operation, key);
  if (!value) return fail(std::move(value.error()));
  if (!*value) return fail(std::string(operation) + ": `" + std::string(key) + "` is missing");
  return std::move(**value);
}

std::string to_json_text(const nlohmann::json& value) {
  // An indent of -1 gives one line without spaces; replace swaps invalid UTF-8 for U+FFFD instead
  // of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace morvane::shell
