// Makes file writes fail as on a full disk, even for root, whom permissions
// do not stop: the process may not grow a file past `bytes` while the object
// lives. SIGXFSZ is ignored meanwhile, so the write reports "File too large"
// instead of ending the process. POSIX only.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace morvane::testing {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::size_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

}  // namespace morvane::testing
