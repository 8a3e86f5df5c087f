#include "profiles/home_dir.h"

#include "platform/env.h"
#include "platform/path_text.h"

namespace morvane {

std::filesystem::path home_dir() {
  for (const char* name : {"USERPROFILE", "HOME"}) {
    // Only the empty text is refused: a value of blanks is a valid home.
    if (auto value = platform::env_text(name); value && !value->empty())
      return platform::path_from_text(*value);
  }
  return ".";
}

}  // namespace morvane
