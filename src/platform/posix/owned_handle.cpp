#include "platform/owned_handle.h"

#include <unistd.h>

namespace morvane::platform {

void close_system_handle(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace morvane::platform
