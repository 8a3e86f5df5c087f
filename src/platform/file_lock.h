// An advisory lock between processes, held on a file of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/result.h"
#include "platform/owned_handle.h"

namespace morvane::platform {

// The exclusive lock on one lock file, held for the life of the object. The
// system releases it when its process ends in any way, a crash or a kill
// included, so it can never stay held by a process that is gone. It binds
// only those who take it.
class FileLock {
 public:
  // Creates the file `path` when it is missing (never following a link at
  // its place) and waits at most `wait` for the lock. Nothing when another
  // holder still has it then: a holder that is stopped or hung never stalls
  // the caller for longer. Two objects of one process exclude each other as
  // two processes do. The error is the system's message.
  [[nodiscard]] static Result<std::optional<FileLock>> acquire(const std::filesystem::path& path,
                                                               std::chrono::milliseconds wait);

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  OwnedHandle handle_;  // the open lock file
};

}  // namespace morvane::platform
