// What the page may ask about the window and the screens, read from GTK.
// Sizes and positions are in physical pixels (GTK's times the scale
// factor). GTK main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "shell/shell_host.h"

namespace morvane::shell::gtk {

WindowState window_state(GtkWidget* window);

// Every monitor of the window's display, the primary one first and the
// others in the display's order.
std::vector<MonitorInfo> monitors(GtkWidget* window);

// The index in monitors() of the monitor that holds the window; nothing
// before the window is mapped.
std::optional<std::size_t> current_monitor(GtkWidget* window);

Position cursor_position(GtkWidget* window);

}  // namespace morvane::shell::gtk
