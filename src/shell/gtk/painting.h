// How the web view paints. WebKit paints its tiles through the GPU with Skia.
// On a machine with no GPU this process may use (a virtual machine, a remote
// desktop, a display server started without one) that "GPU" is Mesa's
// software rasteriser, and painting through it costs several times what
// painting with the CPU does: the Skills view's entry then holds frames for
// 100-200 ms, where painting with the CPU keeps them under 50.
#pragma once

#include <filesystem>

namespace morvane::shell::gtk {

// Whether `dri` holds a DRM render node (a `renderD*` entry) that this
// process may open for reading and writing: what WebKit draws on with a GPU.
bool has_render_node(const std::filesystem::path& dri);

// Has WebKit paint with the CPU when /dev/dri offers no render node. A value
// the user gave WEBKIT_SKIA_ENABLE_CPU_RENDERING is kept, so "0" brings the
// GPU painting back. It is an environment variable, which the web process
// inherits: call this before any other thread starts.
void choose_painting();

}  // namespace morvane::shell::gtk
