// Removal of run directories left behind by launches that ended early.
#pragma once

#include <cstdint>
#include <filesystem>

namespace morvane {

// A run directory older than this many whole seconds is removed.
inline constexpr std::int64_t RUN_MAX_AGE_SECS = 86400;

// Removes every directory in ~/.morvane/launch (links to directories
// included, removed as links) whose own last write is more than a day old.
// Called once at start-up. Never fails and reports nothing: whatever cannot
// be listed or removed stays for a later start.
void sweep_launch_runs();

// The same sweep of `launch_dir` at the time `now_ns` (nanoseconds since
// 1970; negative when the clock reads earlier, which removes nothing).
void sweep_launch_dir(const std::filesystem::path& launch_dir, std::int64_t now_ns);

}  // namespace morvane
