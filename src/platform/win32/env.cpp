#include "platform/env.h"

#include "platform/win32/wide.h"

namespace morvane::platform {

// Read as UTF-16 from the system, so a value the ANSI code page cannot hold
// arrives whole; one with an unpaired surrogate counts as not set.
std::optional<std::string> env_text(const char* name) {
  const std::wstring wide_name = win32::widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                              static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return win32::narrow_strict(value);
    }
    value.assign(n, L'\0');  // n counts the terminator when the buffer was short
  }
}

std::uint32_t process_id() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace morvane::platform
