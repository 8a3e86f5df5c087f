// The parts of clock.h built on the system clock itself.
#include "platform/clock.h"

namespace morvane::platform {

std::uint64_t now_secs() {
  const std::int64_t ns = unix_now_ns();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns / 1'000'000'000);
}

}  // namespace morvane::platform
