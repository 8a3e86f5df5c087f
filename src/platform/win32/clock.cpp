#include "platform/clock.h"

#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {

// The system clock counts 100 ns ticks, so the last two digits are zero.
std::int64_t unix_now_ns() {
  FILETIME now;
  ::GetSystemTimePreciseAsFileTime(&now);
  return windows::unix_ns_from_ticks(win32::ticks_of(now));
}

}  // namespace morvane::platform
