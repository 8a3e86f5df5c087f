// Whole-file replacement that never leaves a reader half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace morvane::platform {

// Makes `data` the whole content of `path`. The bytes go to a new temporary
// file in the same directory, are flushed to the disk and the temporary file
// is then renamed over `path` in one step, so at every moment `path` holds
// either its old content or the new one. An existing file's permissions are
// kept. On failure the temporary file is removed, `path` is left as it was
// and the error is the system's message for the failure (`error_text`).
[[nodiscard]] Result<void> replace_file(const std::filesystem::path& path, std::string_view data);

// Removes the temporary files that replace_file calls on `path` leave when
// their process ends mid-write ("." + file name + ".{process id}.{n}.tmp").
// Only for a caller that knows no other replace_file of `path` is running,
// because every writer of it holds one lock. Never fails: what cannot be
// removed stays.
void remove_replace_leftovers(const std::filesystem::path& path);

// The temporary file beside `path` that process `pid` writes as its `n`th
// ("." + file name + ".{pid}.{n}.tmp"): made for replace_file on both
// systems, and the name remove_replace_leftovers looks for.
std::filesystem::path replace_temp_path(const std::filesystem::path& path, std::uint64_t pid,
                                        std::uint64_t n);

}  // namespace morvane::platform
