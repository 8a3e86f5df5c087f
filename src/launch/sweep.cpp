#include "launch/sweep.h"

#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/remove_tree.h"
#include "profiles/home_dir.h"

namespace morvane {

void sweep_launch_runs() {
  sweep_launch_dir(home_dir() / ".morvane" / "launch", platform::unix_now_ns());
}

void sweep_launch_dir(const std::filesystem::path& launch_dir, std::int64_t now_ns) {
  auto dir = platform::Directory::open(launch_dir);
  if (!dir || now_ns < 0) return;
  const std::int64_t now_secs = now_ns / 1'000'000'000;

  // The old entries are gathered first and removed after the listing ends.
  std::vector<std::filesystem::path> old_entries;
  dir->list([&](const platform::DirEntry& entry) {
    // The entry's own time decides, a link's included; a time before 1970
    // never counts as old.
    if (entry.modified.seconds < 0) return;
    const std::int64_t age =
        now_secs > entry.modified.seconds ? now_secs - entry.modified.seconds : 0;
    if (age > RUN_MAX_AGE_SECS) {
      old_entries.push_back(launch_dir / platform::path_from_text(entry.name));
    }
  });
  for (const std::filesystem::path& path : old_entries) {
    // Directories only, links followed: a plain file, or a link to one or to
    // nothing, stays whatever its age.
    if (platform::file_kind(path) != platform::FileKind::kDirectory) continue;
    (void)platform::remove_tree(path);
  }
}

}  // namespace morvane
