// Single items of the file system, by path, as the launcher uses them: the
// status of an item itself, directory creation, whole-file writes and copies,
// and the names a directory holds. Every error is the system's message for
// the failure (`error_text`), so callers put their own context in front.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace morvane::platform {

// What an item is, read without following a link: a link reports itself.
struct ItemStatus {
  // A symbolic link. On Windows any reparse point counts (junctions, mount
  // points, but also deduplicated or cloud files), so a caller refusing links
  // refuses every reparse point there.
  bool is_link = false;
  bool is_directory = false;  // a directory and not a link
  std::uint64_t size = 0;     // the item's length as its metadata records it
  FileTime modified;
};

[[nodiscard]] Result<ItemStatus> item_status(const std::filesystem::path& path);

// Creates `path` and every missing parent. A directory that already exists,
// or a link to one, is fine.
[[nodiscard]] Result<void> make_directories(const std::filesystem::path& path);

enum class FileMode {
  kRegular,
  kPrivateExecutable,  // readable, writable and runnable by the owner only
  kPrivate,            // readable and writable by the owner only
};

// Writes `data` as the whole content of `path`, creating or truncating it.
[[nodiscard]] Result<void> write_whole_file(const std::filesystem::path& path,
                                            std::string_view data,
                                            FileMode mode = FileMode::kRegular);

// Copies the content and permissions of the regular file `from` to `to`,
// creating or replacing it. Neither end is followed when it is a link, and
// anything but a regular file (a FIFO, a device) is refused as an invalid
// argument before the target is touched.
[[nodiscard]] Result<void> copy_regular_file(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

// One name of a directory as the system gives it, so a child path is made
// from it without a round trip through text; or the error met while reading
// the listing.
using ListedName = Result<std::filesystem::path>;

// The names in directory `path` in the order the system lists them, "." and
// ".." left out. Fails when the directory cannot be opened; a failure while
// reading it ends the list with one error element.
[[nodiscard]] Result<std::vector<ListedName>> list_names(const std::filesystem::path& path);

}  // namespace morvane::platform
