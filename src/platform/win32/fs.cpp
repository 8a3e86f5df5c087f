/*
 * Windows side of Directory, file_kind and error_text. A Directory owns a heap OpenDirectory
 * holding its long path. open accepts a directory reached through links, while open_child refuses
 * any child that is not a real directory. A walk started at a directory therefore descends only
 * through real directories. list enumerates with a Find and fills each DirEntry from the listing
 * data alone, with no extra call per entry.
 */
#include "platform/fs.h"

#include <memory>
#include <utility>

#include "platform/path_text.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {
namespace {

using win32::Handle;

// A directory is kept as its path: the listing call takes a pattern, not a
// handle. Every child is checked for links before it is opened.
struct OpenDirectory {
  // Stored as win32::long_path returns it; children are joined onto it by win32::child_path.
  std::wstring path;
};

// handle_ is kept untyped; this is where it is cast back to the real type.
OpenDirectory* as_dir(void* handle) { return static_cast<OpenDirectory*>(handle); }

// Opened with links followed, so a link to a directory counts; a path that cannot be opened counts
// as not a directory.
bool is_directory_following_links(const std::filesystem::path& path) {
  const Handle h = win32::open_for_metadata(path, true);
  BY_HANDLE_FILE_INFORMATION info;
  return h.valid() && ::GetFileInformationByHandle(h.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The listing in one pass, with every entry's attributes, tag, size and
// time, asking for large batches.
class Find {
 public:
  // A failed first call leaves h_ invalid for ok() to report; on success data_ already holds the
  // first entry.
  explicit Find(const std::wstring& dir) {
    const std::wstring pattern = win32::list_pattern(dir);
    h_ = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch,
                            nullptr, FIND_FIRST_EX_LARGE_FETCH);
  }
  ~Find() {
    if (h_ != INVALID_HANDLE_VALUE) ::FindClose(h_);
  }
  Find(const Find&) = delete;
  Find& operator=(const Find&) = delete;

  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  const WIN32_FIND_DATAW& data() const { return data_; }
  // Returns false both at the end of the listing and on a read error; list does not tell the two
  // apart.
  bool next() { return ::FindNextFileW(h_, &data_) != 0; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data_{};
};

bool is_dot_or_dot_dot(const wchar_t* name) {
  // The checks short-circuit at the terminator, so a one-character name is never read past its
  // end.
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

std::optional<Directory> Directory::open(const std::filesystem::path& path) {
  // A path with an embedded NUL would be cut short by the system call, so it is refused first.
  if (has_nul(path) || !is_directory_following_links(path)) {
    return std::nullopt;
  }
  return Directory(new OpenDirectory{win32::long_path(path)});
}

std::optional<Directory> Directory::open_child(std::string_view name) const {
  if (has_nul(name)) return std::nullopt;
  std::wstring child = win32::child_path(as_dir(handle_)->path, win32::widen(name));
  const auto status = win32::own_status(child);
  // A reparse point or a non-directory child gives nothing, so open_child never follows a link.
  if (!status || !windows::is_real_directory(status->entry)) return std::nullopt;
  return Directory(new OpenDirectory{std::move(child)});
}

void Directory::list(const std::function<void(const DirEntry&)>& visit) const {
  // listed_ is set even when the listing cannot be started.
  listed_ = true;
  Find find(as_dir(handle_)->path);
  if (!find.ok()) return;
  do {
    const WIN32_FIND_DATAW& d = find.data();
    if (is_dot_or_dot_dot(d.cFileName)) continue;
    // Converted lossily, so a name with an unpaired surrogate still reaches the visitor, altered.
    const std::string name = win32::narrow_lossy(d.cFileName);
    // dwReserved0 holds the reparse tag when the reparse attribute is set.
    const windows::EntryAttributes attributes{
        d.dwFileAttributes,
        (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? d.dwReserved0 : 0};
    DirEntry entry;
    entry.name = name;
    entry.is_link = windows::is_name_surrogate(attributes);
    entry.is_directory = windows::is_real_directory(attributes);
    // The size comes in two 32-bit halves; for example, high 1 and low 0 give 4294967296.
    entry.size = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    entry.modified = windows::file_time_from_ticks(win32::ticks_of(d.ftLastWriteTime));
    visit(entry);
  } while (find.next());
}

Directory::Directory(Directory&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), listed_(other.listed_) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    // Self-move is skipped; otherwise the handle would be deleted and then kept.
    delete as_dir(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    listed_ = other.listed_;
  }
  return *this;
}

Directory::~Directory() { delete as_dir(handle_); }

FileKind file_kind(const std::filesystem::path& path) {
  if (has_nul(path)) return FileKind::kMissing;
  // Links are followed, so the kind is the target's; anything that cannot be opened or queried
  // counts as missing.
  const Handle h = win32::open_for_metadata(path, true);
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.valid() || !::GetFileInformationByHandle(h.get(), &info)) return FileKind::kMissing;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kDirectory;
  // A non-directory counts as regular only on disk, so a pipe or console name is kOther.
  return ::GetFileType(h.get()) == FILE_TYPE_DISK ? FileKind::kRegular : FileKind::kOther;
}

std::string error_text(int error_number) {
  wchar_t* message = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&message), 0,
      nullptr);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text; it is freed whenever a
  // pointer came back.
  std::wstring text = n > 0 ? std::wstring(message, n) : std::wstring();
  if (message != nullptr) ::LocalFree(message);
  // System messages end in CR LF and sometimes a space. Stripping them gives one line such as "The
  // system cannot find the file specified. (os error 2)".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // A number the system has no text for still yields "Unknown error (os error N)".
  if (text.empty()) text = L"Unknown error";
  return win32::narrow_lossy(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace morvane::platform
