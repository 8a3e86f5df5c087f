#include "platform/regular_file.h"

#include <algorithm>

namespace morvane::platform {

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto file = RegularFile::open(path);
  if (!file) return fail(std::move(file.error()));
  std::string data;
  constexpr std::size_t kChunk = 65536;
  // One byte past the bound tells a file that is too long from one that
  // ends exactly at it.
  while (data.size() <= max_bytes) {
    const auto n = file->read_some(data, std::min(kChunk, max_bytes + 1 - data.size()));
    if (!n) return fail(std::move(n.error()));
    if (*n == 0) return data;
  }
  return fail(std::string(kFileTooLarge));
}

}  // namespace morvane::platform
