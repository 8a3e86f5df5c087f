#include "platform/held_directory.h"

#include <utility>

#include "platform/win32/wide.h"

namespace morvane::platform {
namespace {

using win32::Handle;

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The error for a link met on the way: the system resolves no name here.
std::string link_refused() { return error_text(ERROR_CANT_RESOLVE_FILENAME); }

// A directory of its own, not a reparse point of any kind, at `path`.
Result<void> check_real_directory(const std::filesystem::path& path) {
  auto own = win32::own_status(path);
  if (!own) return fail(own.error());
  if (own->entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail(link_refused());
  if (!(own->entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) return fail(error_text(ERROR_DIRECTORY));
  return {};
}

// Checks (and with `create` makes) every directory of `relative` below
// `root` but its last component, refusing reparse points.
Result<std::filesystem::path> walk_parents(const std::filesystem::path& root,
                                           const std::filesystem::path& relative, bool create) {
  std::filesystem::path current = root;
  for (const std::filesystem::path& part : relative.parent_path()) {
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.has_root_path()) return fail(error_text(ERROR_INVALID_PARAMETER));
    current /= part;
    if (create && !::CreateDirectoryW(win32::long_path(current).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return fail(win32::last_error_text());
    }
    if (auto checked = check_real_directory(current); !checked) return fail(checked.error());
  }
  return current;
}

}  // namespace

Result<HeldDirectory> HeldDirectory::make(const std::filesystem::path& path) {
  if (auto made = platform::make_directories(path); !made) return fail(made.error());
  // Held open without delete sharing: while the launch holds it, nobody can
  // rename it away or put something else in its place.
  Handle h(::CreateFileW(win32::long_path(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return fail(win32::last_error_text());
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h.get(), &info)) return fail(win32::last_error_text());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return fail(link_refused());
  return HeldDirectory(path, OwnedHandle(reinterpret_cast<std::intptr_t>(h.release())));
}

Result<void> HeldDirectory::make_directories(const std::filesystem::path& relative) const {
  auto made = walk_parents(path_, relative / "", true);
  if (!made) return fail(std::move(made.error()));
  return {};
}

Result<void> HeldDirectory::write_file(const std::filesystem::path& relative, std::string_view data,
                                       FileMode) const {
  auto parent = walk_parents(path_, relative, false);
  if (!parent) return fail(std::move(parent.error()));
  const std::filesystem::path name = relative.filename();
  if (name.empty() || name == "." || name == "..") return fail(error_text(ERROR_INVALID_PARAMETER));
  const std::wstring file = win32::long_path(*parent / name);
  // A name already there is removed, never written through: deleting a
  // reparse point removes the point itself, not its target.
  if (!::DeleteFileW(file.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return fail(win32::last_error_text());
  }
  Handle out(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!out.valid()) return fail(win32::last_error_text());
  while (!data.empty()) {
    const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(out.get(), data.data(), chunk, &written, nullptr)) {
      return fail(win32::last_error_text());
    }
    data.remove_prefix(written);
  }
  if (!::CloseHandle(out.release())) return fail(win32::last_error_text());
  return {};
}

bool HeldDirectory::still_in_place() const {
  BY_HANDLE_FILE_INFORMATION held;
  BY_HANDLE_FILE_INFORMATION named;
  const Handle h = win32::open_for_metadata(path_, false);
  return h.valid() && ::GetFileInformationByHandle(as_handle(handle_.get()), &held) &&
         ::GetFileInformationByHandle(h.get(), &named) &&
         !(named.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
}

}  // namespace morvane::platform
