// Copying one chosen skill into a run: a recursive copy bounded in depth,
// files and bytes, that refuses every link so it never leaves the skill.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace morvane {

// Deepest directory level copied; the skill directory itself is level 0.
inline constexpr std::uint32_t MAX_SKILL_DEPTH = 24;
// Most files per skill.
inline constexpr std::uint32_t MAX_SKILL_FILES = 5000;
// Most file bytes per skill (50 MiB), by the lengths the metadata records.
inline constexpr std::uint64_t MAX_SKILL_BYTES = 52428800;

// Copies directory `source` to `destination` (created with its parents; an
// existing one is fine and same-named files in it are replaced), `depth`
// levels below the skill directory. `files` and `bytes` count what one skill
// has copied so far: the caller starts both at 0 for each skill and every
// level adds to the same two, so the limits hold for the skill as a whole.
// A file is counted before it is copied and the one that crosses a limit is
// not copied. The first failure ends the copy and what was copied stays.
// Errors: "Skill nested too deep: {dir}", "stat {path}: {error}",
// "Symlink/junction in skill rejected: {path}", "mkdir {path}: {error}",
// "read {dir}: {error}", "Skill exceeds limits: {dir holding the file}",
// "copy {file}: {error}". Every error names its path: a failure of the
// listing part way is "read {dir}: {error}", and of an entry's metadata
// "stat {entry}: {error}".
[[nodiscard]] Result<void> copy_skill_dir(const std::filesystem::path& source,
                                          const std::filesystem::path& destination,
                                          std::uint32_t depth, std::uint32_t& files,
                                          std::uint64_t& bytes);

// A failed file copy as the copy reports it: "copy {file}: {error}".
std::string copy_error_text(const std::filesystem::path& file, const std::string& error);

}  // namespace morvane
