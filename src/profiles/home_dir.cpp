#include "profiles/home_dir.h"

#include "platform/env.h"

namespace morvane {

std::filesystem::path home_dir() {
  for (const char* name : {"USERPROFILE", "HOME"}) {
    // Only the empty text is refused: a value of blanks is a valid home.
    if (auto value = platform::env_text(name); value && !value->empty()) return *value;
  }
  return ".";
}

}  // namespace morvane
