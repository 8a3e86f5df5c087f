#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

extern char** environ;

namespace morvane::platform {
namespace {

// Closes a file descriptor when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends are close-on-exec, so a child started by another thread
// at the same time never inherits them and holds them open.
bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return true;
}

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

// The poll time-out that ends at `deadline`: -1 (none) for the far future.
int poll_timeout(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  if (deadline == steady_clock::time_point::max()) return -1;
  const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, 60000));
}

// Reads both pipes to their end, keeping what comes on `out`. Polled
// together, so a child blocked writing to one of them is always drained.
// False when a read fails or a limit is passed; the pipes are then closed at
// once so the child gets a broken pipe instead of waiting for a reader
// forever.
bool drain(Fd& out, Fd& err, std::string& kept, const CaptureLimits& limits) {
  bool ok = true;
  char buffer[65536];
  const auto give_up = [&] {
    out.reset();
    err.reset();
    kept.clear();
    return false;
  };
  while (out.open() || err.open()) {
    pollfd fds[2];
    nfds_t count = 0;
    Fd* owners[2];
    for (Fd* fd : {&out, &err}) {
      if (!fd->open()) continue;
      fds[count] = {fd->get(), POLLIN, 0};
      owners[count++] = fd;
    }
    const int ready = ::poll(fds, count, poll_timeout(limits.deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Nobody reads any more: close both, so a child blocked writing gets a
      // broken pipe and ends, and the wait for it cannot hang.
      return give_up();
    }
    // Checked after every wake-up, so a child that never stops writing is
    // given up on as surely as a silent one.
    if (std::chrono::steady_clock::now() >= limits.deadline) return give_up();
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        if (owners[i] == &out) {
          if (static_cast<std::size_t>(n) > limits.max_output - kept.size()) return give_up();
          kept.append(buffer, static_cast<std::size_t>(n));
        }
      } else if (n == 0) {
        owners[i]->reset();
      } else if (errno != EINTR && errno != EAGAIN) {
        ok = false;
        owners[i]->reset();
      }
    }
  }
  return ok;
}

}  // namespace

std::optional<std::string> capture_tool_output(std::string_view name,
                                               std::span<const std::string> args,
                                               const CaptureLimits& limits) {
  Fd out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) return std::nullopt;

  SpawnActions actions;
  if (!actions.ok()) return std::nullopt;
  // dup2 clears close-on-exec on the copy, so the child keeps exactly its
  // three standard streams.
  if (::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
          0 ||
      ::posix_spawn_file_actions_adddup2(actions.get(), out_write.get(), STDOUT_FILENO) != 0 ||
      ::posix_spawn_file_actions_adddup2(actions.get(), err_write.get(), STDERR_FILENO) != 0) {
    return std::nullopt;
  }

  std::string program(name);
  std::vector<std::string> owned(args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(owned.size() + 2);
  argv.push_back(program.data());
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  // Only the child may hold the write ends now, so end of file comes when
  // it (and whatever it passed them on to) has finished.
  out_write.reset();
  err_write.reset();

  std::string output;
  const bool read_ok = drain(out_read, err_read, output, limits);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!read_ok) return std::nullopt;
  return output;
}

}  // namespace morvane::platform
