// Owning pointers for GLib objects, and the hand-off of C++ state through
// the `gpointer` of a GLib callback.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace morvane::shell::gtk {

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};

// Holds one reference to a GObject and releases it at the end of its scope.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Hands `state` over to a GLib callback's data pointer. The callback (or a
// destroy notifier) takes it back exactly once with take_back<T>.
template <class T>
gpointer hand_off(std::unique_ptr<T> state) {
  return state.release();
}

template <class T>
std::unique_ptr<T> take_back(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}

// A destroy notifier for data handed off with hand_off<T>.
template <class T>
void destroy_handed_off(gpointer data) {
  take_back<T>(data);
}

// The text of `error`, which it frees; "unknown error" when there is none.
inline std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace morvane::shell::gtk
