// Moving and resizing the window without a system frame. The outermost
// kResizeBorder pixels of the web view resize the window; a press that the
// page marks as a drag (start_dragging) moves it once the pointer has passed
// GTK's drag threshold, so a double press on the title bar still reaches the
// page as one. GTK main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace morvane::shell::gtk {

constexpr int kResizeBorder = 5;

// The edge or corner of a `width` × `height` area that the point (x, y) lies
// on, within `border` pixels of it; nothing for a point inside.
std::optional<GdkWindowEdge> resize_edge(double x, double y, int width, int height,
                                         int border = kResizeBorder);

class Frameless {
 public:
  // Watches the pointer over `view`, the only child of `window`. Both must
  // outlive this object, or be destroyed before it.
  Frameless(GtkWindow* window, GtkWidget* view);
  Frameless(const Frameless&) = delete;
  Frameless& operator=(const Frameless&) = delete;

  // The page asks to move the window from the press it has just seen. Does
  // nothing when that press is already over (it was a click).
  void start_dragging();

 private:
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  std::optional<GdkWindowEdge> edge_at(double x, double y) const;
  bool past_drag_threshold(int root_x, int root_y) const;
  void begin_move(guint32 time);

  GtkWindow* window_;
  GtkWidget* view_;
  bool on_border_ = false;  // the pointer shows a resize shape
  // The last primary-button press on the page, which a drag continues.
  struct Press {
    int root_x = 0, root_y = 0;
    guint32 time = GDK_CURRENT_TIME;
  } last_press_;
  bool button_held_ = false;   // that press has not been released yet
  bool move_pending_ = false;  // the page asked to move the window from it
};

}  // namespace morvane::shell::gtk
