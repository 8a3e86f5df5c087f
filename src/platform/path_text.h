// Paths as text: the one lossy conversion every message, answer and script
// uses.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morvane::platform {

// The path as UTF-8 text, every invalid sequence replaced by U+FFFD (on
// Windows, every unpaired surrogate). Never fails.
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 `text` names (on Windows converted to UTF-16; the
// narrow path constructor there reads the ANSI code page instead).
std::filesystem::path path_from_text(std::string_view text);

// How one folder may be spelt in the files of other programs on this
// system. On Windows the agent writes the same folder with either
// separator, another case of the drive letter or a trailing separator;
// elsewhere only the same bytes name the same folder.
enum class PathSpelling { kExact, kWindows };
PathSpelling path_spelling();

// A path or name holding a NUL character names nothing: the system would
// read it only up to that character, which is another file (an install path
// from a JSON file can hold "\u0000").
template <class Char>
bool has_nul(std::basic_string_view<Char> text) {
  return text.find(Char{}) != std::basic_string_view<Char>::npos;
}
inline bool has_nul(const std::filesystem::path& path) {
  return has_nul(std::basic_string_view<std::filesystem::path::value_type>(path.native()));
}

}  // namespace morvane::platform
