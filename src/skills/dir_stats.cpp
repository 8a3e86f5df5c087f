/*
 * Sums a directory tree from listing data alone. The path overload opens the directory and hands
 * it to the Directory overload. That overload visits each entry, recurses into real subdirectories
 * one level deeper and adds everything else, links included, as a file. Depth is checked in both
 * overloads and again before a child is opened.
 */
#include "skills/dir_stats.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/fs.h"

namespace morvane {

DirStats dir_stats(const std::filesystem::path& dir, int depth) {
  if (depth >= DIR_STATS_MAX_DEPTH) return {};
  const std::optional<platform::Directory> d = platform::Directory::open(dir);
  if (!d) return {};
  return dir_stats(*d, depth);
}

DirStats dir_stats(const platform::Directory& dir, int depth) {
  DirStats stats;
  if (depth >= DIR_STATS_MAX_DEPTH) return stats;
  dir.list([&](const platform::DirEntry& entry) {
    if (entry.is_directory && !entry.is_link) {
      // A directory past the bound is not even opened.
      if (depth + 1 >= DIR_STATS_MAX_DEPTH) return;
      const std::optional<platform::Directory> child = dir.open_child(entry.name);
      if (!child) return;
      const DirStats sub = dir_stats(*child, depth + 1);
      stats.total_bytes += sub.total_bytes;
      stats.file_count += sub.file_count;
      stats.newest_mtime = std::max(stats.newest_mtime, sub.newest_mtime);
      return;
    }
    // Files and links alike, with the listing's own size and time.
    stats.total_bytes += entry.size;
    stats.file_count += 1;
    // A time before 1970 still counts in size and number but is left out of newest_mtime.
    if (entry.modified.seconds >= 0) {
      stats.newest_mtime =
          std::max(stats.newest_mtime, static_cast<std::uint64_t>(entry.modified.seconds));
    }
  });
  return stats;
}

std::string human_size(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // Integer division rounds down, so 2047 bytes gives 1 KB.
  if (bytes < 1048576) return std::to_string(bytes / 1024) + " KB";
  // to_chars rounds correctly (ties to even) and ignores the locale.
  char buffer[64];
  // 1310720 bytes is exactly 1.25 MB and prints as 1.2.
  const double mb = static_cast<double>(bytes) / 1048576.0;
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, mb, std::chars_format::fixed, 1);
  return std::string(buffer, end) + " MB";
}

}  // namespace morvane
