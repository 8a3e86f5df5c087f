// A directory this process has just made and keeps open, and the items it
// makes below it. Every name below it is resolved from the open directory,
// one component at a time and never through a link, so an item that someone
// swaps for a link between two steps makes the step fail instead of sending
// a file (a token, a script) wherever the link points.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "platform/files.h"
#include "platform/owned_handle.h"

namespace morvane::platform {

class HeldDirectory {
 public:
  // Makes the directory `path`, readable by the owner only, with its missing
  // parents (an existing directory is fine), and opens it. Fails when `path`
  // is, or has become, a link. The error is the system's message.
  [[nodiscard]] static Result<HeldDirectory> make(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }

  // Makes the relative path `relative` below this directory, each missing
  // component owner-only; a component that is a link fails the call.
  [[nodiscard]] Result<void> make_directories(const std::filesystem::path& relative) const;

  // Writes `data` as the whole of a new file `relative` below this
  // directory: a file already at that name is removed first, never written
  // through, and a link on the way fails the call.
  [[nodiscard]] Result<void> write_file(const std::filesystem::path& relative,
                                        std::string_view data, FileMode mode) const;

  // True while `path()` still names this very directory, not a link or a
  // directory put in its place.
  bool still_in_place() const;

 private:
  HeldDirectory(std::filesystem::path path, OwnedHandle handle)
      : path_(std::move(path)), handle_(std::move(handle)) {}
  std::filesystem::path path_;
  OwnedHandle handle_;  // the open directory
};

}  // namespace morvane::platform
