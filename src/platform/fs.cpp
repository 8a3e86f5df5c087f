// The parts of fs.h that the standard library serves alike on every system.
#include "platform/fs.h"

#include <system_error>

namespace morvane::platform {

std::optional<std::filesystem::path> current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return dir;
}

}  // namespace morvane::platform
