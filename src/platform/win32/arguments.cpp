/*
 * Builds the argument list on Windows from the process's UTF-16 command line instead of argv. The
 * line is split by the system's own rules and each argument converted strictly to UTF-8, failing
 * on the first one that cannot be.
 */
#include "platform/arguments.h"

#include <windows.h>  // before shellapi.h, which needs it
#include <shellapi.h>

#include <memory>

#include "platform/win32/wide.h"

namespace morvane::platform {

Result<std::vector<std::string>> utf8_arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  // CommandLineToArgvW returns one LocalAlloc block; the unique_ptr frees it on every return path.
  const auto free_list = [](wchar_t** list) { ::LocalFree(list); };
  const std::unique_ptr<wchar_t*[], decltype(free_list)> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), free_list);
  if (!wide) return fail("cannot read the command line: " + win32::last_error_text());
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto text = win32::narrow_strict(wide[i]);
    // The index counts from 0, with the program name as argument 0.
    if (!text) return fail("argument " + std::to_string(i) + " is not valid Unicode");
    arguments.push_back(std::move(*text));
  }
  return arguments;
}

}  // namespace morvane::platform
