#include "platform/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace morvane::platform {
namespace {

// The first failure of a removal, kept while the removal goes on.
struct FirstError {
  std::optional<int> error;
  void note(int err) {
    if (!error) error = err;
  }
};

// Removes what the directory open as `fd` holds. Every step is relative to
// an open directory and opened with O_NOFOLLOW, so a directory replaced by a
// link while we work is unlinked, not entered.
void remove_children(int fd, FirstError& first) {
  const int listing_fd = ::dup(fd);
  if (listing_fd < 0) return first.note(errno);
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    first.note(errno);
    ::close(listing_fd);
    return;
  }
  // Names first, removal after: unlinking while readdir runs may skip entries.
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0) first.note(errno);
      break;
    }
    const std::string_view name = d->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);

  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) first.note(errno);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        remove_children(child, first);
        ::close(child);
      } else if (errno != ELOOP && errno != ENOTDIR) {
        first.note(errno);  // an empty directory may still go below
      }
      // ELOOP or ENOTDIR: it became a link or a file; unlinkat below fails
      // for it as a directory and the plain unlink takes it.
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0) continue;
      if (errno != ENOTDIR) {
        if (errno != ENOENT) first.note(errno);
        continue;
      }
    }
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) first.note(errno);
  }
}

}  // namespace

Result<void> remove_tree(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return fail(error_text(errno));
  FirstError first;
  if (S_ISDIR(st.st_mode)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      remove_children(fd, first);
      ::close(fd);
      if (::rmdir(path.c_str()) != 0) first.note(errno);
    } else if (errno == ELOOP || errno == ENOTDIR) {
      if (::unlink(path.c_str()) != 0) first.note(errno);
    } else {
      first.note(errno);
    }
  } else if (::unlink(path.c_str()) != 0) {
    first.note(errno);
  }
  if (first.error) return fail(error_text(*first.error));
  return {};
}

}  // namespace morvane::platform
