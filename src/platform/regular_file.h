// Reading files that come from outside the program (the agent's
// configuration, the plugin list, SKILL.md, the profiles file). Any of them
// may be a link planted by a cloned repository or a plugin, so a reader
// never trusts what the path names: it opens without waiting, refuses
// anything but a regular file and never reads past a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"
#include "platform/owned_handle.h"

namespace morvane::platform {

// The error of `RegularFile::open` for a FIFO, a device, a socket or a
// directory, and of `read_regular_file` for a file past its bound.
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kFileTooLarge = "the file is too large";

// An open regular file, read from its start in order.
class RegularFile {
 public:
  // Opens `path` for reading. A link is followed, but only to a regular
  // file: a FIFO is never waited on and a device never opened for reading.
  // The error is the system's message, or kNotRegularFile.
  [[nodiscard]] static Result<RegularFile> open(const std::filesystem::path& path);

  // Appends at most `max_bytes` next bytes of the file to `data`; the count
  // appended, 0 at the end of the file. The error is the system's message.
  [[nodiscard]] Result<std::size_t> read_some(std::string& data, std::size_t max_bytes);

 private:
  explicit RegularFile(std::intptr_t handle) : handle_(handle) {}
  OwnedHandle handle_;  // the system's open file
};

// The whole content of the regular file `path`, which must hold at most
// `max_bytes`: a longer one fails with kFileTooLarge after reading only one
// byte past the bound, so a file that claims to be regular and never ends
// (as some under /proc do) costs no more than the bound.
[[nodiscard]] Result<std::string> read_regular_file(const std::filesystem::path& path,
                                                    std::size_t max_bytes);

// The bound for the agent's JSON files, the plugin list and the profiles
// file: far above any real one (a long-used ~/.claude.json grows to a few
// megabytes), far below what would hurt the machine.
inline constexpr std::size_t MAX_CONFIG_FILE_BYTES = std::size_t{64} << 20;

}  // namespace morvane::platform
