// UTF-8 and UTF-16 conversions and the system's error messages, shared by
// the Windows implementations of this folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs.h"
#include "platform/windows_rules.h"

namespace morvane::platform::win32 {

std::wstring widen(std::string_view utf8);

// Nothing when the text holds an unpaired surrogate.
std::optional<std::string> narrow_strict(std::wstring_view utf16);

// Every unpaired surrogate becomes U+FFFD.
std::string narrow_lossy(std::wstring_view utf16);

// The form of `path` every call that takes a path is given: made full
// against the current directory the way the system would, then in its
// extended-length form, so the system's limit of 260 characters never
// applies and only the launch's own limits do.
std::wstring long_path(const std::filesystem::path& path);

// `name` inside directory `dir` (a path from long_path, which a root ends
// with a backslash), and the pattern that lists `dir`: an extended-length
// path is never normalised again, so a doubled separator would stay.
std::wstring child_path(const std::wstring& dir, std::wstring_view name);
inline std::wstring list_pattern(const std::wstring& dir) { return child_path(dir, L"*"); }

// error_text of the calling thread's last error.
inline std::string last_error_text() { return error_text(static_cast<int>(::GetLastError())); }

// A handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.release()) {}
  ~Handle() { reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (valid()) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// Opens an item for its metadata only: following links, or the link itself.
Handle open_for_metadata(const std::filesystem::path& path, bool follow_links);

// What an item itself is (a link reports itself): attributes, reparse tag,
// size and last-write time. The error is the system's message.
struct OwnStatus {
  windows::EntryAttributes entry;
  std::uint64_t size = 0;
  FileTime modified;
};
Result<OwnStatus> own_status(const std::filesystem::path& path);

inline std::uint64_t ticks_of(FILETIME t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace morvane::platform::win32
