/*
 * Opens URIs with the desktop's default application and reveals files in the file manager, all
 * through GIO's asynchronous calls so that the caller never waits. Each request's state moves to
 * the heap with hand_off and is taken back in exactly one callback, which reports to its Done. A
 * reveal first gets the session bus and then asks org.freedesktop.FileManager1 to ShowItems; if
 * either step fails, it opens the parent folder instead.
 */
#include "shell/gtk/system_opener.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "shell/gtk/glib_ptr.h"

namespace morvane::shell::gtk {
namespace {

std::string uri_of(GFile* file) {
  gchar* uri = g_file_get_uri(file);
  std::string text = uri;
  g_free(uri);
  return text;
}

struct OpenJob {
  std::string what;
  ShellHost::Done done;
};

void on_opened(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<OpenJob> job = take_back<OpenJob>(data);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    // The job is freed when this callback returns, whatever the result.
    return job->done(fail(job->what + ": " + take_error(error)));
  }
  job->done({});
}

// A reveal in flight, from the bus connection to the file manager's answer.
struct Reveal {
  std::string path;
  std::string item_uri;
  std::string parent_uri;
  ShellHost::Done done;
};

void open_parent(std::unique_ptr<Reveal> reveal) {
  open_default(reveal->parent_uri, "reveal " + reveal->path, std::move(reveal->done));
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal = take_back<Reveal>(data);
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  // Any error, the 2000 ms timeout included, falls back to opening the parent folder, and the
  // error itself is discarded.
  if (!answer) return open_parent(std::move(reveal));
  g_variant_unref(answer);
  reveal->done({});
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal = take_back<Reveal>(data);
  // Our reference to the shared session connection; the call below takes a
  // reference of its own for as long as it runs.
  const GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, nullptr));
  if (!bus) return open_parent(std::move(reveal));
  const gchar* items[] = {reveal->item_uri.c_str(), nullptr};
  // ShowItems takes an array of URIs and an empty startup id; the 2000 ms timeout limits how long
  // the fallback waits.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
                         nullptr, &on_shown, hand_off(std::move(reveal)));
}

}  // namespace

void open_default(const std::string& uri, const std::string& what, ShellHost::Done done) {
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr, &on_opened,
      hand_off(std::make_unique<OpenJob>(OpenJob{what, std::move(done)})));
}

void reveal_in_file_manager(const std::string& path, ShellHost::Done done) {
  const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  const GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
  auto reveal = std::make_unique<Reveal>(Reveal{
      path, uri_of(file.get()), uri_of(parent ? parent.get() : file.get()), std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, hand_off(std::move(reveal)));
}

}  // namespace morvane::shell::gtk
