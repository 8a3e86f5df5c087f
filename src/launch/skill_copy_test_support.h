// Shared by the skill-copy tests: one skill copied with fresh counters.
#pragma once

#include <cstdint>
#include <filesystem>

#include "launch/skill_copy.h"

namespace morvane::testing {

inline Result<void> copy_fresh(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  return copy_skill_dir(from, to, 0, files, bytes);
}

}  // namespace morvane::testing
