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

// What one skill's copy took: its files and their bytes.
struct SkillCopyTotals {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;

  bool operator==(const SkillCopyTotals&) const = default;
};

// Copies the skill directory `source` to `destination` (created with its
// parents; an existing one is fine and same-named files in it are replaced)
// and answers its totals. The limits hold for the skill as a whole: a file is
// counted before it is copied and the one that crosses a limit is not
// copied. The first failure ends the copy and what was copied stays.
// Errors: "Skill nested too deep: {dir}", "stat {path}: {error}",
// "Symlink/junction in skill rejected: {path}", "mkdir {path}: {error}",
// "read {dir}: {error}", "Skill exceeds limits: {dir holding the file}",
// "copy {file}: {error}". Every error names its path: a failure of the
// listing part way is "read {dir}: {error}", and of an entry's metadata
// "stat {entry}: {error}".
[[nodiscard]] Result<SkillCopyTotals> copy_skill(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination);

// A failed file copy as the copy reports it: "copy {file}: {error}".
std::string copy_error_text(const std::filesystem::path& file, const std::string& error);

}  // namespace morvane
