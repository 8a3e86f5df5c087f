#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/fs.h"

extern char** environ;

namespace morvane::platform {
namespace {

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::optional<std::filesystem::path> find_program(std::string_view name) {
  const auto runnable = [](const std::filesystem::path& path) {
    return file_kind(path) == FileKind::kRegular && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    if (runnable(std::filesystem::path(name))) return std::filesystem::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const std::size_t end = std::min(dirs.find(':'), dirs.size());
    const std::string_view dir = dirs.substr(0, end);
    dirs.remove_prefix(end == dirs.size() ? end : end + 1);
    if (dir.empty()) continue;  // the current directory, which is never searched
    std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (runnable(candidate)) return candidate;
  }
  return std::nullopt;
}

Result<void> spawn_detached(std::string_view program, std::span<const std::string> args,
                            const SpawnOptions& options) {
  const std::string name(program);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Everything is prepared before the fork: the intermediate child only
  // calls posix_spawnp, write and _exit, none of which allocates.
  SpawnSetup setup;
  const std::string dir = options.current_dir ? options.current_dir->string() : std::string();
  if (options.current_dir) posix_spawn_file_actions_addchdir_np(&setup.actions, dir.c_str());
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  // A clean signal state and a session of its own, so the terminal of a
  // launch neither inherits our blocked signals nor dies with our group.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(error_text(errno));

  // Started from a short-lived intermediate child, so the program is
  // adopted by init and never becomes our zombie. The intermediate reports
  // posix_spawnp's answer, which covers a program that is not found and a
  // directory that cannot be entered.
  const pid_t intermediate = ::fork();
  if (intermediate < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return fail(error_text(err));
  }
  if (intermediate == 0) {
    pid_t child;
    int status =
        posix_spawnp(&child, name.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    ssize_t ignored = ::write(report[1], &status, sizeof status);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  int status = EIO;
  ssize_t got;
  do {
    got = ::read(report[0], &status, sizeof status);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof status)) status = EIO;
  ::close(report[0]);
  while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (status != 0) return fail(error_text(status));
  return {};
}

}  // namespace morvane::platform
