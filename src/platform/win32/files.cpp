/*
 * Windows versions of the file helpers: an item's own status, directory chains, whole-file writes,
 * regular-file copies and directory listings. Status and copy go through win32::own_status and
 * treat any reparse point as a link. The directory checks in make_directories and list_names
 * follow links instead. Failures are system messages from error_text or last_error_text, returned
 * through Result.
 */
#include "platform/files.h"

#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {
namespace {

using win32::Handle;

// Attributes alone answer for plain entries. A reparse point's own attributes say nothing of its
// target, so it is opened with links followed and asked through the handle. A path that cannot be
// read counts as not a directory.
bool is_directory_following_links(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(win32::long_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes & FILE_ATTRIBUTE_DIRECTORY;
  const Handle h = win32::open_for_metadata(path, true);
  BY_HANDLE_FILE_INFORMATION info;
  return h.valid() && ::GetFileInformationByHandle(h.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<void> write_all(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    // WriteFile takes a DWORD count, so data goes out in pieces of at most 1 GiB; a short write
    // resumes where it stopped.
    const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) {
      return fail(win32::last_error_text());
    }
    data.remove_prefix(written);
  }
  return {};
}

}  // namespace

Result<ItemStatus> item_status(const std::filesystem::path& path) {
  auto own = win32::own_status(path);
  if (!own) return fail(own.error());
  ItemStatus status;
  // Every reparse point reports itself as a link, so a copy never goes
  // through one of any kind.
  status.is_link = (own->entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A reparse point to a directory is reported only as a link, never also as a directory.
  status.is_directory = !status.is_link && (own->entry.attributes & FILE_ATTRIBUTE_DIRECTORY);
  status.size = own->size;
  status.modified = own->modified;
  return status;
}

Result<void> make_directories(const std::filesystem::path& path) {
  if (path.empty()) return {};
  const std::wstring long_form = win32::long_path(path);
  if (::CreateDirectoryW(long_form.c_str(), nullptr)) return {};
  DWORD err = ::GetLastError();
  // Only a missing parent leads to recursion: the parents are made first, then this creation is
  // retried once.
  if (err == ERROR_PATH_NOT_FOUND) {
    const std::filesystem::path parent = path.parent_path();
    // A root is its own parent, so this check stops the recursion there.
    if (!parent.empty() && parent != path) {
      if (auto made = platform::make_directories(parent); !made) return made;
    }
    if (::CreateDirectoryW(long_form.c_str(), nullptr)) return {};
    err = ::GetLastError();
  }
  // Made meanwhile by someone else, a link to a directory, or a drive root.
  if (is_directory_following_links(path)) return {};
  return fail(error_text(static_cast<int>(err)));
}

// Windows has no permission bits to set: a script is written like any file.
Result<void> write_whole_file(const std::filesystem::path& path, std::string_view data, FileMode) {
  Handle out(::CreateFileW(win32::long_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return fail(win32::last_error_text());
  if (auto written = write_all(out.get(), data); !written) return written;
  // The handle is released before closing so it is not closed twice, and a failing close is
  // reported as an error.
  if (!::CloseHandle(out.release())) return fail(win32::last_error_text());
  return {};
}

Result<void> copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto source = win32::own_status(from);
  if (!source) return fail(source.error());
  if (source->entry.attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
    return fail(error_text(ERROR_INVALID_PARAMETER));
  }
  // A target that is a reparse point is refused rather than written through; a target that does
  // not exist is accepted.
  if (auto target = win32::own_status(to);
      target && (target->entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return fail(error_text(ERROR_INVALID_PARAMETER));
  }
  // FALSE lets an existing target be overwritten.
  if (!::CopyFileW(win32::long_path(from).c_str(), win32::long_path(to).c_str(), FALSE)) {
    return fail(win32::last_error_text());
  }
  return {};
}

Result<std::vector<ListedName>> list_names(const std::filesystem::path& path) {
  // A missing path reports its own status error before the directory check runs.
  if (auto kind = win32::own_status(path); !kind) return fail(kind.error());
  if (!is_directory_following_links(path)) return fail(error_text(ERROR_DIRECTORY));
  const std::wstring pattern = win32::list_pattern(win32::long_path(path));
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return fail(win32::last_error_text());
  std::vector<ListedName> names;
  for (;;) {
    const std::wstring_view name = data.cFileName;
    // A failure midway is appended as a last entry instead of failing the call, so the names
    // already read are kept.
    if (name != L"." && name != L"..") names.emplace_back(std::filesystem::path(name));
    if (!::FindNextFileW(find, &data)) {
      if (::GetLastError() != ERROR_NO_MORE_FILES) names.push_back(fail(win32::last_error_text()));
      break;
    }
  }
  ::FindClose(find);
  return names;
}

}  // namespace morvane::platform
