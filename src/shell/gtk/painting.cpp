/*
 * Decides at start-up whether WebKit paints with the CPU, by looking for a usable render node.
 */
#include "shell/gtk/painting.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace morvane::shell::gtk {

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  // A missing or unreadable folder sets `error`, which ends the loop with false.
  for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") && access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

void choose_painting() {
  // The final 0 keeps any value already set.
  if (!has_render_node("/dev/dri")) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace morvane::shell::gtk
