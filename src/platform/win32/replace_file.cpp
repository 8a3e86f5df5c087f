#include "platform/replace_file.h"

#include <atomic>
#include <string>

#include "platform/win32/wide.h"

namespace morvane::platform {
namespace {

// A name no other writer uses: this process's id and a counter, created
// exclusively so a leftover from a crashed run is never written through.
std::filesystem::path temp_name(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return replace_temp_path(path, ::GetCurrentProcessId(), counter++);
}

bool write_all(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& path, std::string_view data) {
  const std::wstring temp = win32::long_path(temp_name(path));
  win32::Handle h(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return fail(win32::last_error_text());
  bool ok = write_all(h.get(), data) && ::FlushFileBuffers(h.get());
  DWORD err = ok ? 0 : ::GetLastError();
  if (!::CloseHandle(h.release()) && ok) {
    ok = false;
    err = ::GetLastError();
  }
  // The rename is written through, so it is on disk when this returns.
  if (ok && !::MoveFileExW(temp.c_str(), win32::long_path(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    err = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return fail(error_text(static_cast<int>(err)));
  }
  return {};
}

}  // namespace morvane::platform
