// The system clock.
#pragma once

#include <cstdint>

namespace morvane::platform {

// Nanoseconds since 1970-01-01 00:00:00 UTC by the system (wall) clock;
// negative when the clock reads earlier.
std::int64_t unix_now_ns();

// Whole seconds since 1970-01-01 00:00:00 UTC; 0 when the clock reads earlier.
std::uint64_t now_secs();

}  // namespace morvane::platform
