#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/fs.h"

namespace morvane::platform {
namespace {

// A name no other writer uses: this process's id and a counter.
std::filesystem::path temp_name(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return replace_temp_path(path, static_cast<std::uint64_t>(::getpid()), counter++);
}

// Creates the temporary file exclusively, so a leftover from a crashed run
// is never written through; a leftover that bears the name (a process id is
// reused) only moves on to the next name.
int create_temp(const std::filesystem::path& path, std::filesystem::path& temp) {
  for (int attempt = 0;; ++attempt) {
    temp = temp_name(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename is durable only once the directory entry itself is on disk;
// a failure here changes nothing the caller could act on, so it is ignored.
void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& path, std::string_view data) {
  std::filesystem::path temp;
  const int fd = create_temp(path, temp);
  if (fd < 0) return fail(error_text(errno));

  struct stat old;
  bool ok = true;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && write_all(fd, data) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error_text(err));
  }
  sync_directory(path.parent_path());
  return {};
}

}  // namespace morvane::platform
