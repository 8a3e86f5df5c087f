#include "platform/path_text.h"

#include "platform/win32/wide.h"

namespace morvane::platform {

// A path here is UTF-16 that may hold unpaired surrogates.
std::string path_text(const std::filesystem::path& path) {
  return win32::narrow_lossy(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(win32::widen(text));
}

PathSpelling path_spelling() { return PathSpelling::kWindows; }

}  // namespace morvane::platform
