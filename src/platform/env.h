// The process environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::platform {

// The value of an environment variable as UTF-8 text. Nothing when it is not
// set or its value is not valid Unicode (not valid UTF-8 here; on Windows,
// UTF-16 that does not convert without loss). An empty value is returned as
// the empty text.
std::optional<std::string> env_text(const char* name);

// The current process id.
std::uint32_t process_id();

}  // namespace morvane::platform
