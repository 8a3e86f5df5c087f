#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fs.h"
#include "platform/path_text.h"

namespace morvane::platform {
namespace {

// How a wait on a thread of its own ended.
struct Wait {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  int error = 0;
};

}  // namespace

Result<std::optional<FileLock>> FileLock::acquire(const std::filesystem::path& path,
                                                  std::chrono::milliseconds wait) {
  const std::string& name = path.native();
  if (has_nul(path)) return fail(error_text(EINVAL));
  // flock, not fcntl locks: those belong to the process, so a second open
  // of the file in the same process would not wait and its close would drop
  // the first one's lock.
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return fail(error_text(errno));
  FileLock lock(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::optional<FileLock>(std::move(lock));
  if (errno != EWOULDBLOCK && errno != EINTR) return fail(error_text(errno));
  if (wait <= std::chrono::milliseconds::zero()) return std::optional<FileLock>();

  // flock has no time limit, and polling would let a busy holder that takes
  // the lock again at once starve the waiter. So the kernel wait runs on a
  // thread of its own, on a duplicate of the descriptor (a lock belongs to
  // the open file, which both share). Given up, the thread stays blocked
  // until the holder lets go, then closes the last descriptor of the file,
  // which drops the lock it just got.
  const int waiter_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (waiter_fd < 0) return fail(error_text(errno));
  auto state = std::make_shared<Wait>();
  try {
    std::thread([state, waiter_fd] {
      int rc = 0;
      while ((rc = ::flock(waiter_fd, LOCK_EX)) != 0 && errno == EINTR) {
      }
      const int error = rc == 0 ? 0 : errno;
      ::close(waiter_fd);
      {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->done = true;
        state->error = error;
      }
      state->done_cv.notify_one();
    }).detach();
  } catch (const std::system_error& e) {
    ::close(waiter_fd);
    return fail(e.what());
  }

  std::unique_lock<std::mutex> guard(state->mutex);
  if (!state->done_cv.wait_for(guard, wait, [&] { return state->done; })) {
    return std::optional<FileLock>();
  }
  if (state->error != 0) return fail(error_text(state->error));
  return std::optional<FileLock>(std::move(lock));
}

}  // namespace morvane::platform
