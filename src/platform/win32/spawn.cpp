#include "platform/spawn.h"

#include "platform/win32/program_search.h"
#include "platform/win32/start.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {

namespace win32 {

Result<void> start_detached(std::string_view program, std::span<const std::string> args,
                            const std::optional<std::filesystem::path>& current_dir,
                            DWORD creation_flags) {
  // Given by its full path, so the system's own search, which looks in the
  // current directory first, never runs.
  const std::optional<std::wstring> found = find_program(widen(program));
  if (!found) return fail(error_text(ERROR_FILE_NOT_FOUND));
  std::wstring line = widen(windows::command_line(program, args));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(found->c_str(), line.data(), nullptr, nullptr, FALSE, creation_flags,
                        nullptr, current_dir ? current_dir->c_str() : nullptr, &startup,
                        &process)) {
    return fail(last_error_text());
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return {};
}

}  // namespace win32

std::optional<std::filesystem::path> find_program(std::string_view name) {
  auto found = win32::find_program(win32::widen(name));
  if (!found) return std::nullopt;
  return std::filesystem::path(std::move(*found));
}

Result<void> spawn_detached(std::string_view program, std::span<const std::string> args,
                            const SpawnOptions& options) {
  // No console of its own: the streams of a child started without handles
  // and without a console are not connected to anything.
  return win32::start_detached(program, args, options.current_dir, DETACHED_PROCESS);
}

}  // namespace morvane::platform
