#include "platform/file_lock.h"

#include "platform/path_text.h"
#include "platform/win32/wide.h"

namespace morvane::platform {

Result<std::optional<FileLock>> FileLock::acquire(const std::filesystem::path& path,
                                                  std::chrono::milliseconds wait) {
  if (has_nul(path)) return fail(error_text(ERROR_INVALID_NAME));
  // The open reparse point flag keeps a link planted at the lock file's
  // place from being followed; the lock is then taken on the link itself.
  win32::Handle h(::CreateFileW(win32::long_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
  if (!h.valid()) return fail(win32::last_error_text());
  // Tried again every few milliseconds until the time is up.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED whole{};
    if (::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole)) {
      return std::optional<FileLock>(FileLock(reinterpret_cast<std::intptr_t>(h.release())));
    }
    if (::GetLastError() != ERROR_LOCK_VIOLATION) return fail(win32::last_error_text());
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<FileLock>();
    ::Sleep(5);
  }
}

}  // namespace morvane::platform
