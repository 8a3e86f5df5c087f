// The size, file count and newest change of a skill's tree, and the size as
// the page shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane {

namespace platform {
class Directory;
}

// dir_stats reads levels 0 to DIR_STATS_MAX_DEPTH - 1 below a skill directory.
inline constexpr int DIR_STATS_MAX_DEPTH = 25;

struct DirStats {
  std::uint64_t total_bytes = 0;
  std::uint32_t file_count = 0;
  std::uint64_t newest_mtime = 0;  // whole Unix seconds; 0 when no entry gave a time

  bool operator==(const DirStats&) const = default;
};

// Size, file count and newest last-write time of a directory tree, from the
// listings alone; links are counted as files and never followed. Zeros when
// `depth` is past the bound or the directory cannot be listed.
DirStats dir_stats(const std::filesystem::path& dir, int depth);
DirStats dir_stats(const platform::Directory& dir, int depth);

// "{} B", "{} KB" (rounded down) or "{:.1} MB" (rounded to nearest, ties to even).
std::string human_size(std::uint64_t bytes);

}  // namespace morvane
