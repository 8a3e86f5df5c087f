#include "shell/gtk/frameless.h"

#include "shell/gtk/glib_ptr.h"

namespace morvane::shell::gtk {

std::optional<GdkWindowEdge> resize_edge(double x, double y, int width, int height, int border) {
  const bool left = x < border, right = x >= width - border;
  const bool top = y < border, bottom = y >= height - border;
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

Frameless::Frameless(GtkWindow* window, GtkWidget* view) : window_(window), view_(view) {
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&Frameless::on_button_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(&Frameless::on_button_release), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(&Frameless::on_motion), this);
}

std::optional<GdkWindowEdge> Frameless::edge_at(double x, double y) const {
  if (!gtk_window_get_resizable(window_) || gtk_window_is_maximized(window_)) return std::nullopt;
  return resize_edge(x, y, gtk_widget_get_allocated_width(view_),
                     gtk_widget_get_allocated_height(view_));
}

gboolean Frameless::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* frame = static_cast<Frameless*>(self);
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  if (auto edge = frame->edge_at(event->x, event->y)) {
    gtk_window_begin_resize_drag(frame->window_, *edge, GDK_BUTTON_PRIMARY,
                                 static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                                 event->time);
    return TRUE;
  }
  frame->last_press_ = {static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                        event->time};
  frame->button_held_ = true;
  frame->move_pending_ = false;
  return FALSE;
}

gboolean Frameless::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* frame = static_cast<Frameless*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) frame->button_held_ = frame->move_pending_ = false;
  return FALSE;
}

gboolean Frameless::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* frame = static_cast<Frameless*>(self);
  if (frame->move_pending_) {
    const int x = static_cast<int>(event->x_root), y = static_cast<int>(event->y_root);
    if (!frame->past_drag_threshold(x, y)) return FALSE;
    frame->begin_move(event->time);
    return TRUE;
  }
  const auto edge = frame->edge_at(event->x, event->y);
  GdkWindow* target = gtk_widget_get_window(widget);
  if (!edge) {
    // Leaving the border hands the pointer's shape back to the page.
    if (frame->on_border_) gdk_window_set_cursor(target, nullptr);
    frame->on_border_ = false;
    return FALSE;
  }
  static constexpr const char* kCursors[] = {"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                             "e-resize",  "sw-resize", "s-resize",  "se-resize"};
  const GObjectPtr<GdkCursor> cursor(
      gdk_cursor_new_from_name(gtk_widget_get_display(widget), kCursors[*edge]));
  gdk_window_set_cursor(target, cursor.get());
  frame->on_border_ = true;
  return TRUE;
}

// Handing the pointer to the window manager at the press would swallow the
// second press of a double press, which then never reaches the page as one
// (and a plain click would leave the manager moving the window).
void Frameless::start_dragging() {
  if (!button_held_) return;  // the press was a click, and it is over
  move_pending_ = true;
  // The call comes from the page a moment after the press: the pointer may
  // already be past the threshold, with no further motion to come.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = last_press_.root_x, y = last_press_.root_y;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  if (past_drag_threshold(x, y)) begin_move(gtk_get_current_event_time());
}

bool Frameless::past_drag_threshold(int root_x, int root_y) const {
  return gtk_drag_check_threshold(view_, last_press_.root_x, last_press_.root_y, root_x, root_y);
}

// The move starts from the press, as GTK's own title bars do: the window
// catches up with the pointer, so the threshold's few pixels are not lost.
void Frameless::begin_move(guint32 time) {
  // The window manager takes the pointer: the release never reaches the page.
  button_held_ = move_pending_ = false;
  gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, last_press_.root_x, last_press_.root_y,
                             time);
}

}  // namespace morvane::shell::gtk
