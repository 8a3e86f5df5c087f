// Writing a whole buffer to a file descriptor (POSIX implementations only).
#pragma once

#include <string_view>

#include "base/result.h"

namespace morvane::platform::posix {

// Writes all of `data` to `fd`, again after an interrupted or short write.
// The error is the system's message for the failure (`error_text`).
[[nodiscard]] Result<void> write_all(int fd, std::string_view data);

}  // namespace morvane::platform::posix
