/*
 * Deletes a file, a link or a whole directory tree depth-first. It keeps going past failures and
 * reports only the first system error. remove_tree reads the top item's own status, so a link at
 * the top is removed rather than followed. remove_item then chooses by windows::removal_of: a tree
 * is emptied through remove_children and then removed, a directory link is removed without being
 * entered, and a file is deleted. One FirstError is passed by reference through the whole
 * recursion.
 */
#include "platform/remove_tree.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {
namespace {

// Keeps the earliest error only; later failures in the same run are dropped, so the reported
// message is the first thing that went wrong.
struct FirstError {
  std::optional<DWORD> error;
  void note(DWORD err) {
    if (!error) error = err;
  }
};

// A read-only file or directory refuses deletion until its attribute is cleared.
bool remove_one(const std::wstring& path, bool directory) {
  auto remove = [&] {
    return directory ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
  };
  if (remove()) return true;
  // Only an access denial can come from the read-only attribute; any other error is returned at
  // once with the system's last error intact.
  if (::GetLastError() != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  // A second failure here keeps the error of this final attempt.
  return remove();
}

void remove_item(const std::wstring& path, windows::EntryAttributes entry, FirstError& first);

// Names first, removal after: deleting while the listing runs may skip entries.
void remove_children(const std::wstring& dir, FirstError& first) {
  struct Child {
    std::wstring name;
    windows::EntryAttributes entry;
  };
  std::vector<Child> children;
  const std::wstring pattern = win32::list_pattern(dir);
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A directory that cannot be listed is recorded, and its own removal is still attempted by the
  // caller.
  if (find == INVALID_HANDLE_VALUE) return first.note(::GetLastError());
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // dwReserved0 carries the reparse tag only when the reparse-point attribute is set, so other
    // entries get tag 0.
    const bool reparse = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    children.push_back(
        {std::wstring(name), {data.dwFileAttributes, reparse ? data.dwReserved0 : 0}});
  } while (::FindNextFileW(find, &data));
  // The loop ends on the first failing FindNextFileW call; only ERROR_NO_MORE_FILES means the
  // listing ran to its end.
  if (::GetLastError() != ERROR_NO_MORE_FILES) first.note(::GetLastError());
  ::FindClose(find);
  for (const Child& child : children) {
    remove_item(win32::child_path(dir, child.name), child.entry, first);
  }
}

void remove_item(const std::wstring& path, windows::EntryAttributes entry, FirstError& first) {
  switch (windows::removal_of(entry)) {
    case windows::Removal::kTree:
      remove_children(path, first);
      if (!remove_one(path, true)) first.note(::GetLastError());
      break;
    case windows::Removal::kDirectoryLink:
      if (!remove_one(path, true)) first.note(::GetLastError());
      break;
    case windows::Removal::kFile:
      // A file that is already gone when its turn comes is not counted as a failure.
      if (!remove_one(path, false) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        first.note(::GetLastError());
      }
      break;
  }
}

}  // namespace

Result<void> remove_tree(const std::filesystem::path& path) {
  auto own = win32::own_status(path);
  if (!own) return fail(own.error());
  FirstError first;
  remove_item(win32::long_path(path), own->entry, first);
  // The stored system code becomes the system's message text.
  if (first.error) return fail(error_text(static_cast<int>(*first.error)));
  return {};
}

}  // namespace morvane::platform
