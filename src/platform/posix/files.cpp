#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/posix/write_all.h"

namespace morvane::platform {
namespace {

using posix::write_all;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool is_directory_following_links(const std::filesystem::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies by read and write, for file systems that refuse copy_file_range.
Result<void> copy_by_reading(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error_text(errno));
    }
    if (auto written = write_all(out, std::string_view(buffer, static_cast<std::size_t>(n)));
        !written) {
      return written;
    }
  }
}

}  // namespace

Result<ItemStatus> item_status(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return fail(error_text(errno));
  ItemStatus status;
  status.is_link = S_ISLNK(st.st_mode);
  status.is_directory = S_ISDIR(st.st_mode);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.modified.seconds = st.st_mtim.tv_sec;
  status.modified.nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  return status;
}

Result<void> make_directories(const std::filesystem::path& path) {
  if (path.empty()) return {};
  // The directory itself first, so the error is the one for this path; the
  // parents only when one is missing.
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int err = errno;
  if (err == ENOENT) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
      if (auto made = platform::make_directories(parent); !made) return made;
    }
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    err = errno;
  }
  // Made meanwhile by someone else, a link to a directory, or "." or "..".
  if (is_directory_following_links(path)) return {};
  return fail(error_text(err));
}

Result<void> write_whole_file(const std::filesystem::path& path, std::string_view data,
                              FileMode mode) {
  const mode_t bits = mode == FileMode::kPrivateExecutable ? 0700
                      : mode == FileMode::kPrivate         ? 0600
                                                           : 0666;
  FdCloser out{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, bits)};
  if (out.fd < 0) return fail(error_text(errno));
  // An existing file keeps its old bits on open; a private one must end up so.
  if (mode != FileMode::kRegular && ::fchmod(out.fd, bits) != 0) {
    return fail(error_text(errno));
  }
  if (auto written = write_all(out.fd, data); !written) return written;
  if (::close(std::exchange(out.fd, -1)) != 0) return fail(error_text(errno));
  return {};
}

Result<void> copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Non-blocking, so a FIFO in place of a file fails below instead of
  // waiting for a writer; regular files ignore the flag.
  FdCloser in{::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) return fail(error_text(errno));
  struct stat st;
  if (::fstat(in.fd, &st) != 0) return fail(error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(error_text(EINVAL));
  const mode_t bits = st.st_mode & 0777;
  FdCloser out{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, bits)};
  if (out.fd < 0) return fail(error_text(errno));
  if (::fchmod(out.fd, bits) != 0) return fail(error_text(errno));
  // In-kernel copy where the file systems allow it, plain reads otherwise.
  for (;;) {
    const ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, 1 << 30, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        if (auto copied = copy_by_reading(in.fd, out.fd); !copied) return copied;
        break;
      }
      return fail(error_text(errno));
    }
  }
  if (::close(std::exchange(out.fd, -1)) != 0) return fail(error_text(errno));
  return {};
}

Result<std::vector<ListedName>> list_names(const std::filesystem::path& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return fail(error_text(errno));
  std::vector<ListedName> names;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir.get());
    if (d == nullptr) {
      if (errno != 0) names.push_back(fail(error_text(errno)));
      break;
    }
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(std::filesystem::path(name));
  }
  return names;
}

namespace posix {

Result<void> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(error_text(errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace posix
}  // namespace morvane::platform
