/*
 * Reads the window's state, the display's monitors, the monitor that holds the window and the
 * pointer position from GTK and GDK, turning GTK's logical coordinates into physical pixels by
 * multiplying by the scale factor. Each function is an independent read of the widget passed in
 * and keeps no state. monitors() puts the primary monitor first, and current_monitor() walks the
 * display in that same order so that its index points into monitors()' list.
 */
#include "shell/gtk/window_queries.h"

#include <string>
#include <utility>

namespace morvane::shell::gtk {

WindowState window_state(GtkWidget* widget) {
  GtkWindow* window = GTK_WINDOW(widget);
  WindowState state;
  // A window with no title reads as an empty string rather than a null pointer.
  state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
  const int scale = gtk_widget_get_scale_factor(widget);
  state.scale_factor = scale;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  // Outer and inner start out equal, e.g. GTK's 800×600 at scale 2 gives 1600×1200 for both, and
  // stay equal until the window has a GdkWindow.
  state.outer_position = state.inner_position = {x * scale, y * scale};
  state.outer_size = state.inner_size = {width * scale, height * scale};
  // Only a realized window has frame extents and window-manager flags; before that the outer
  // rectangle stays the GTK one and the state flags keep their default values.
  if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    state.outer_position = {frame.x * scale, frame.y * scale};
    state.outer_size = {frame.width * scale, frame.height * scale};
    const GdkWindowState flags = gdk_window_get_state(gdk_window);
    state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
    state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    state.always_on_top = flags & GDK_WINDOW_STATE_ABOVE;
    state.always_on_bottom = flags & GDK_WINDOW_STATE_BELOW;
    state.on_all_workspaces = flags & GDK_WINDOW_STATE_STICKY;
  }
  state.maximized = gtk_window_is_maximized(window);
  state.focused = gtk_window_is_active(window);
  state.decorated = gtk_window_get_decorated(window);
  state.resizable = gtk_window_get_resizable(window);
  // GTK has no separate maximize switch, so a window counts as maximizable exactly when it is
  // resizable, and it is always reported as minimizable.
  state.maximizable = state.resizable;
  state.minimizable = true;
  state.closable = gtk_window_get_deletable(window);
  state.visible = gtk_widget_get_visible(widget);
  state.enabled = gtk_widget_get_sensitive(widget);
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme_name, nullptr);
  // Either the application's prefer-dark setting or a theme whose name ends in "-dark" (e.g.
  // "Adwaita-dark") makes the theme count as dark.
  state.dark_theme = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
  g_free(theme_name);
  return state;
}

std::vector<MonitorInfo> monitors(GtkWidget* widget) {
  std::vector<MonitorInfo> all;
  GdkDisplay* display = gtk_widget_get_display(widget);
  // Only compared by identity in the loop below; when there is no primary monitor none matches,
  // and every monitor keeps the display's order.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    // The scale is read per monitor, so two monitors with scales 1 and 2 report their areas in
    // their own physical pixels.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    MonitorInfo info{model ? model : "",
                     {area.x * scale, area.y * scale},
                     {area.width * scale, area.height * scale},
                     {work.x * scale, work.y * scale},
                     {work.width * scale, work.height * scale},
                     static_cast<double>(scale)};
    // Putting the primary monitor at the front shifts the others one place back, keeping their
    // relative order.
    if (monitor == primary) {
      all.insert(all.begin(), std::move(info));
    } else {
      all.push_back(std::move(info));
    }
  }
  return all;
}

std::optional<std::size_t> current_monitor(GtkWidget* widget) {
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (!gdk_window) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* current = gdk_display_get_monitor_at_window(display, gdk_window);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (!current) return std::nullopt;
  // Both conditions give index 0, the front of monitors()' list.
  if (current == primary || !primary) return 0;
  // monitors() puts the primary first and keeps the others in order.
  std::size_t index = 1;
  // The primary is skipped because monitors() has already moved it to index 0; e.g. monitors A, P
  // (primary), B with the window on B gives 0:P, 1:A, 2:B, so the result is 2.
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == primary) continue;
    if (monitor == current) return index;
    ++index;
  }
  return std::nullopt;
}

Position cursor_position(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  // With no pointer device the position stays (0, 0) and is then scaled.
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(widget);
  return {x * scale, y * scale};
}

}  // namespace morvane::shell::gtk
