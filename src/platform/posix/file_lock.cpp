#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs.h"
#include "platform/path_text.h"

namespace morvane::platform {

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (has_nul(path)) return fail(error_text(EINVAL));
  // flock, not fcntl locks: those belong to the process, so a second open
  // of the file in the same process would not wait and its close would drop
  // the first one's lock.
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return fail(error_text(errno));
  FileLock lock(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return fail(error_text(errno));
  }
  return lock;
}

}  // namespace morvane::platform
