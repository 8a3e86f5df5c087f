#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/path_text.h"

namespace morvane::platform {
namespace {

DIR* as_dir(void* handle) { return static_cast<DIR*>(handle); }

}  // namespace

std::optional<Directory> Directory::open(const std::filesystem::path& path) {
  if (has_nul(path)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  return Directory(dir);
}

std::optional<Directory> Directory::open_child(std::string_view name) const {
  if (has_nul(name)) return std::nullopt;
  const std::string child(name);
  const int fd = ::openat(::dirfd(as_dir(handle_)), child.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  return Directory(dir);
}

void Directory::list(const std::function<void(const DirEntry&)>& visit) const {
  DIR* dir = as_dir(handle_);
  if (listed_) ::rewinddir(dir);
  listed_ = true;
  const int fd = ::dirfd(dir);
  // One fstatat per entry relative to the open directory: the same work as
  // du, and it gives type, size and time of the entry itself, links unfollowed.
  while (const dirent* d = ::readdir(dir)) {
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    struct stat st;
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntry entry;
    entry.name = name;
    entry.is_directory = S_ISDIR(st.st_mode);
    entry.is_link = S_ISLNK(st.st_mode);
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.modified.seconds = st.st_mtim.tv_sec;
    entry.modified.nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    visit(entry);
  }
}

Directory::Directory(Directory&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), listed_(other.listed_) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::closedir(as_dir(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
    listed_ = other.listed_;
  }
  return *this;
}

Directory::~Directory() {
  if (handle_ != nullptr) ::closedir(as_dir(handle_));
}

FileKind file_kind(const std::filesystem::path& path) {
  struct stat st;
  if (has_nul(path) || ::stat(path.c_str(), &st) != 0) return FileKind::kMissing;
  if (S_ISREG(st.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

std::string error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace morvane::platform
