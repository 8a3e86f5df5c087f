#include "platform/path_text.h"

#include "text/utf8.h"

namespace morvane::platform {

// A path here is bytes, which are UTF-8 by convention only.
std::string path_text(const std::filesystem::path& path) {
  return text::decode_lossy(path.native());
}

std::filesystem::path path_from_text(std::string_view text) { return std::filesystem::path(text); }

PathSpelling path_spelling() { return PathSpelling::kExact; }

}  // namespace morvane::platform
