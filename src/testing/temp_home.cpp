/*
 * Implements the disk and environment fixtures. TempDir creates a directory and later removes it;
 * ScopedEnv and ScopedCwd save the old value and restore it on destruction. TempHome points HOME
 * at its own directory. Its base TempDir is built before its ScopedEnv members, so path() is ready
 * when HOME is set, and the environment is restored before the directory is deleted.
 */
#include "testing/temp_home.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/host.h"

namespace morvane::testing {

TempDir::TempDir() {
  // The canonical form, so tests compare against the path the system reports.
  path_ = std::filesystem::canonical(make_temp_dir());
}

TempDir::~TempDir() {
  // Every step takes an error_code, so the destructor never throws, and whatever cannot be removed
  // stays behind.
  std::error_code ec;
  // Tests may leave read-only directories behind: make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // A link to a directory is skipped, so its target, which may lie outside the tree, keeps its
    // mode.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  // The iterator does not visit the root itself, so the root gets the same treatment here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is read before the change; an unset variable gives std::nullopt, so destruction
  // unsets it again.
  old_ = get_env(name);
  set_env(name, value);
}

ScopedEnv::~ScopedEnv() { set_env(name_.c_str(), old_); }

TempHome::TempHome() : home_("HOME", path().string()), profile_("USERPROFILE", std::nullopt) {}

// old_ is set in the member list, before the directory changes, so the destructor can return to
// it.
ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  // With the error_code form, a vanished old directory does not throw from the destructor.
  std::filesystem::current_path(old_, ec);
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The check follows the write, so a failed open and a short write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::set<std::string> relative_tree(const std::filesystem::path& root) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // u8string keeps non-ASCII names as UTF-8, whatever the system's narrow encoding.
    const std::u8string text = entry.path().lexically_relative(root).u8string();
    out.emplace(text.begin(), text.end());
  }
  return out;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace morvane::testing
