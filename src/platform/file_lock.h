// An advisory lock between processes, held on a file of its own.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "platform/owned_handle.h"

namespace morvane::platform {

// The exclusive lock on one lock file, held for the life of the object. The
// system releases it when its process ends in any way, a crash or a kill
// included, so it can never stay held. It binds only those who take it.
class FileLock {
 public:
  // Creates the file `path` when it is missing (never following a link at
  // its place) and waits until this object holds the lock. Two objects of
  // one process exclude each other as two processes do. The error is the
  // system's message.
  [[nodiscard]] static Result<FileLock> acquire(const std::filesystem::path& path);

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  OwnedHandle handle_;  // the open lock file
};

}  // namespace morvane::platform
