/*
 * Resolves a program name to a full path by checking a fixed list of directories in order: the
 * running module's folder, the system directory, the Windows directory, then each entry of PATH as
 * split by search_path_dirs. The first entry that holds a non-directory file of that name wins.
 * directory_of_module and system_dir return an empty string when their query fails, and
 * find_program skips empty entries. So a failed lookup never turns into a path relative to the
 * current drive or directory.
 */
#include "platform/win32/program_search.h"

#include <vector>

#include "platform/env.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform::win32 {
namespace {

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring directory_of_module() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // GetModuleFileNameW returns the full buffer size when it truncates, so n equal to the size
    // means the path did not fit; the buffer doubles (260, 520, 1040…) and the call is retried.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring system_dir(UINT (*query)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT n = query(buffer, MAX_PATH);
  // When the buffer is too small the query returns the size it needs, which is at least MAX_PATH,
  // so that case is treated as failure just like zero.
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

std::optional<std::wstring> find_program(std::wstring_view name) {
  std::wstring file(name);
  const std::size_t last = file.find_last_of(L"\\/");
  // The dot search starts after the last separator, so "tools.v2\\run" still gains ".exe" while
  // "run.cmd" is kept as given.
  if (file.find(L'.', last == std::wstring::npos ? 0 : last + 1) == std::wstring::npos) {
    file += L".exe";
  }
  std::vector<std::wstring> dirs = {directory_of_module(), system_dir(::GetSystemDirectoryW),
                                    system_dir(::GetWindowsDirectoryW)};
  if (const auto path = env_text("PATH")) {
    for (std::wstring& dir : windows::search_path_dirs(widen(*path)))
      dirs.push_back(std::move(dir));
  }
  for (const std::wstring& dir : dirs) {
    if (dir.empty()) continue;
    std::wstring candidate = dir;
    if (candidate.back() != L'\\' && candidate.back() != L'/') candidate += L'\\';
    candidate += file;
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace morvane::platform::win32
