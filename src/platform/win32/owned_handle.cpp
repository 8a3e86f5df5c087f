/*
 * Closes a Windows handle stored as an integer; the result of the close is ignored.
 */
#include "platform/owned_handle.h"

#include <windows.h>

namespace morvane::platform {

void close_system_handle(std::intptr_t handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace morvane::platform
