#include "platform/held_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/write_all.h"

namespace morvane::platform {
namespace {

using posix::write_all;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// O_NOFOLLOW reports a link as ELOOP, except that some systems report a
// link opened with O_DIRECTORY as ENOTDIR; either way it is refused.
Result<Fd> open_child_directory(int parent, const std::filesystem::path& name, bool create) {
  if (create && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(error_text(errno));
  }
  Fd child(::openat(parent, name.c_str(), kDirectoryFlags));
  if (child.fd < 0) return fail(error_text(errno));
  return child;
}

// The open directory that holds the last component of `relative`, reached
// from `root` without following a link; made on the way with `create`.
Result<Fd> open_parent(int root, const std::filesystem::path& relative, bool create) {
  Fd current(::dup(root));
  if (current.fd < 0) return fail(error_text(errno));
  const std::filesystem::path parent = relative.parent_path();
  for (const std::filesystem::path& part : parent) {
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.has_root_path()) return fail(error_text(EINVAL));
    auto child = open_child_directory(current.fd, part, create);
    if (!child) return fail(std::move(child.error()));
    current = std::move(*child);
  }
  return current;
}

}  // namespace

Result<HeldDirectory> HeldDirectory::make(const std::filesystem::path& path) {
  // The directory itself first, so the error is the one for this path; the
  // parents only when one is missing.
  int made = ::mkdir(path.c_str(), 0700);
  if (made != 0 && errno == ENOENT) {
    if (auto parents = platform::make_directories(path.parent_path()); !parents) {
      return fail(parents.error());
    }
    made = ::mkdir(path.c_str(), 0700);
  }
  if (made != 0 && errno != EEXIST) return fail(error_text(errno));
  Fd fd(::open(path.c_str(), kDirectoryFlags));
  if (fd.fd < 0) return fail(error_text(errno));
  return HeldDirectory(path, OwnedHandle(std::exchange(fd.fd, -1)));
}

Result<void> HeldDirectory::make_directories(const std::filesystem::path& relative) const {
  auto parent = open_parent(static_cast<int>(handle_.get()), relative / "", true);
  if (!parent) return fail(std::move(parent.error()));
  return {};
}

Result<void> HeldDirectory::write_file(const std::filesystem::path& relative, std::string_view data,
                                       FileMode mode) const {
  auto parent = open_parent(static_cast<int>(handle_.get()), relative, false);
  if (!parent) return fail(std::move(parent.error()));
  const std::filesystem::path name = relative.filename();
  if (name.empty() || name == "." || name == "..") return fail(error_text(EINVAL));
  // A name already there (a run directory reused, or something planted) is
  // unlinked, never opened: a hard link or a link of any kind stays untouched.
  if (::unlinkat(parent->fd, name.c_str(), 0) != 0 && errno != ENOENT) {
    return fail(error_text(errno));
  }
  const mode_t bits = mode == FileMode::kPrivateExecutable ? 0700
                      : mode == FileMode::kPrivate         ? 0600
                                                           : 0666;
  Fd out(::openat(parent->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  bits));
  if (out.fd < 0) return fail(error_text(errno));
  // The umask may take bits away; a private file must end up exactly so.
  if (mode != FileMode::kRegular && ::fchmod(out.fd, bits) != 0) return fail(error_text(errno));
  if (auto written = write_all(out.fd, data); !written) return written;
  if (::close(std::exchange(out.fd, -1)) != 0) return fail(error_text(errno));
  return {};
}

bool HeldDirectory::still_in_place() const {
  struct stat held;
  struct stat named;
  return ::fstat(static_cast<int>(handle_.get()), &held) == 0 &&
         ::lstat(path_.c_str(), &named) == 0 && S_ISDIR(named.st_mode) &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace morvane::platform
