// The opener on a session bus of the test's own (CTest starts this program
// under dbus-run-session), with a stand-in file manager that records what it
// was asked to show.
#include "shell/gtk/system_opener.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.h"

namespace morvane::shell::gtk {
namespace {

constexpr char kInterface[] = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)";

// Owns org.freedesktop.FileManager1 on a connection of its own, as a file
// manager would, and answers ShowItems.
class StandInFileManager {
 public:
  StandInFileManager() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
      problem_ = "no session bus: " + take_error(error);
      return;
    }
    bus_.reset(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    g_free(address);
    if (!bus_) {
      problem_ = "cannot connect: " + take_error(error);
      return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {&StandInFileManager::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_.get(), "/org/freedesktop/FileManager1",
                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0x4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!owned) {
      problem_ = "cannot own the name: " + take_error(error);
      return;
    }
    g_variant_unref(owned);
  }

  // Why the stand-in could not start; empty when it runs.
  const std::string& problem() const { return problem_; }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self) {
    auto* manager = static_cast<StandInFileManager*>(self);
    if (g_strcmp0(method, "ShowItems") == 0) {
      GVariantIter* uris = nullptr;
      const gchar* startup = nullptr;
      g_variant_get(parameters, "(as&s)", &uris, &startup);
      const gchar* uri = nullptr;
      while (g_variant_iter_next(uris, "&s", &uri)) manager->shown_.emplace_back(uri);
      g_variant_iter_free(uris);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GObjectPtr<GDBusConnection> bus_;
  std::string problem_;
  std::vector<std::string> shown_;
};

// Runs the default main context until `done` is answered: at most 30 s, a
// bound for a busy machine, not a measure.
std::optional<Result<void>> wait_for_answer(const std::function<void(ShellHost::Done)>& start) {
  std::optional<Result<void>> answer;
  int answers = 0;
  start([&](Result<void> result) {
    ++answers;
    answer = std::move(result);
  });
  const gint64 give_up = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (!answer && g_get_monotonic_time() < give_up) g_main_context_iteration(nullptr, FALSE);
  // A second answer would come within the same turn of the loop.
  for (int i = 0; i < 10; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_LE(answers, 1);
  return answer;
}

// GLib reports a misused object (a reference released once too often) as a
// critical warning and carries on; here it ends the test.
class SystemOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  }
};

TEST_F(SystemOpener, RevealsManyItemsInTurnThroughTheFileManager) {
  StandInFileManager manager;
  ASSERT_EQ(manager.problem(), "") << "the test runs under dbus-run-session";
  std::vector<std::string> expected;
  // Each reveal takes and releases the shared session connection: releasing
  // it once too often frees it under a later reveal.
  for (int i = 0; i < 25; ++i) {
    const std::string path = "/tmp/morvane opener/item " + std::to_string(i) + ".md";
    const auto answer =
        wait_for_answer([&](ShellHost::Done done) { reveal_in_file_manager(path, done); });
    ASSERT_TRUE(answer.has_value()) << "reveal " << i << " never answered";
    EXPECT_TRUE(answer->has_value()) << answer->error();
    expected.push_back("file:///tmp/morvane%20opener/item%20" + std::to_string(i) + ".md");
  }
  EXPECT_EQ(manager.shown(), expected);
}

TEST_F(SystemOpener, AnOpenThatFailsNamesWhatItWasDoing) {
  const auto answer = wait_for_answer([](ShellHost::Done done) {
    open_default("morvane-no-such-scheme:x", "open morvane-no-such-scheme:x", done);
  });
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error().rfind("open morvane-no-such-scheme:x: ", 0), 0u) << answer->error();
}

}  // namespace
}  // namespace morvane::shell::gtk
