#include "platform/regular_file.h"

#include <algorithm>
#include <utility>

#include "platform/path_text.h"
#include "platform/win32/wide.h"

namespace morvane::platform {
namespace {

using win32::Handle;

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A file on a disk that is not a directory. A named pipe or a console
// reports another type; a directory only opens with backup semantics, which
// the reading open never asks for.
bool is_regular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  if (has_nul(path)) return fail(error_text(ERROR_INVALID_NAME));
  // The metadata first, so nothing but a disk file is ever opened for
  // reading; the reading handle's own type then settles what it is.
  const Handle probe = win32::open_for_metadata(path, true);
  if (!probe.valid()) return fail(win32::last_error_text());
  if (!is_regular(probe.get())) return fail(std::string(kNotRegularFile));
  Handle h(::CreateFileW(win32::long_path(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return fail(win32::last_error_text());
  if (!is_regular(h.get())) return fail(std::string(kNotRegularFile));
  return RegularFile(reinterpret_cast<std::intptr_t>(h.release()));
}

Result<std::size_t> RegularFile::read_some(std::string& data, std::size_t max_bytes) {
  const std::size_t old_size = data.size();
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(max_bytes, 1u << 30));
  data.resize(old_size + wanted);
  DWORD n = 0;
  if (!::ReadFile(as_handle(handle_.get()), data.data() + old_size, wanted, &n, nullptr)) {
    data.resize(old_size);
    return fail(win32::last_error_text());
  }
  data.resize(old_size + n);
  return static_cast<std::size_t>(n);
}

}  // namespace morvane::platform
