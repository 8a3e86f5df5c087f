#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs.h"
#include "platform/path_text.h"

namespace morvane::platform {

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (has_nul(path)) return fail(error_text(EINVAL));
  // The status first, so a device is never opened at all (opening some has
  // effects of its own). A FIFO put in the file's place after that query
  // cannot hold the open (O_NONBLOCK), and the open file's own status
  // settles what it is.
  struct stat before;
  if (::stat(name.c_str(), &before) != 0) return fail(error_text(errno));
  if (!S_ISREG(before.st_mode)) return fail(std::string(kNotRegularFile));
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(error_text(errno));
  RegularFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(std::string(kNotRegularFile));
  return file;
}

Result<std::size_t> RegularFile::read_some(std::string& data, std::size_t max_bytes) {
  const std::size_t old_size = data.size();
  data.resize(old_size + max_bytes);
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_.get()), data.data() + old_size, max_bytes);
    if (n >= 0) {
      data.resize(old_size + static_cast<std::size_t>(n));
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    const int err = errno;
    data.resize(old_size);
    return fail(error_text(err));
  }
}

}  // namespace morvane::platform
