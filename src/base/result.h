// Errors are values: a fallible operation answers its value or the one
// user-visible sentence that explains the failure, exactly as the system
// shows it.
#pragma once

#include <expected>
#include <string>

namespace morvane {

template <class T>
using Result = std::expected<T, std::string>;

// The error arm of a Result, for `return fail("read " + path + ": " + why);`.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace morvane
