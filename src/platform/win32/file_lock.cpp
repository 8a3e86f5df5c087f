#include "platform/file_lock.h"

#include "platform/path_text.h"
#include "platform/win32/wide.h"

namespace morvane::platform {

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
  if (has_nul(path)) return fail(error_text(ERROR_INVALID_NAME));
  // The open reparse point flag keeps a link planted at the lock file's
  // place from being followed; the lock is then taken on the link itself.
  win32::Handle h(::CreateFileW(win32::long_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
  if (!h.valid()) return fail(win32::last_error_text());
  OVERLAPPED whole{};
  if (!::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    return fail(win32::last_error_text());
  }
  return FileLock(reinterpret_cast<std::intptr_t>(h.release()));
}

}  // namespace morvane::platform
