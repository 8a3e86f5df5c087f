// The file system as the catalogue and the launcher see it. Shaped after the
// Windows listing (one call yields every entry with its attributes, size and
// last-write time), so each platform answers it with its cheapest calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::platform {

// A last-write time: `seconds` since 1970-01-01 UTC rounded towards minus
// infinity, so a time before 1970 has negative seconds.
struct FileTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

// One entry as the directory listing reports it, without following links.
struct DirEntry {
  std::string_view name;      // raw bytes of the file name; valid during the callback only
  bool is_directory = false;  // the entry itself is a directory (not a link to one)
  bool is_link = false;       // a name surrogate: a symbolic link (a junction on Windows)
  std::uint64_t size = 0;     // the entry's own size; a link's own, not its target's
  FileTime modified;
};

// An open directory. Children are opened relative to it, so a deep walk
// never resolves a long path again.
class Directory {
 public:
  // Opens a directory for listing; a link to a directory is opened through.
  // Nothing when it is missing, not a directory or cannot be read.
  static std::optional<Directory> open(const std::filesystem::path& path);

  // Opens the child directory `name` of this one, never through a link.
  std::optional<Directory> open_child(std::string_view name) const;

  // Calls `visit` once per entry, in the order the system lists them. "." and
  // ".." are never entries; an entry whose data cannot be read is skipped.
  void list(const std::function<void(const DirEntry&)>& visit) const;

  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

 private:
  explicit Directory(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;  // the system's open directory
  mutable bool listed_ = false;
};

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// The kind of what `path` names, following links; kMissing when the status
// query fails (a dangling link, no access, nothing there).
FileKind file_kind(const std::filesystem::path& path);

// The system's message for an error number, as shown inside error answers.
std::string error_text(int error_number);

// The process's current working directory, or nothing when the system cannot
// tell it.
std::optional<std::filesystem::path> current_dir();

}  // namespace morvane::platform
