// Paths as text: the one lossy conversion every message, answer and script
// uses.
#pragma once

#include <filesystem>
#include <string>

namespace morvane::platform {

// The path as UTF-8 text, every invalid sequence replaced by U+FFFD (on
// Windows, every unpaired surrogate). Never fails.
std::string path_text(const std::filesystem::path& path);

}  // namespace morvane::platform
