// The GTK 3 / WebKitGTK 4.1 window shell. Everything here runs on the GTK
// main thread, and nothing here waits: the program's commands run on
// CommandWorkers, the opener's work is GIO's asynchronous calls, and other
// threads come in only through dispatch().
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/asset_serving.h"
#include "shell/application.h"
#include "shell/command_workers.h"
#include "shell/gtk/file_chooser.h"
#include "shell/gtk/frameless.h"
#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/stored_theme.h"
#include "shell/gtk/system_opener.h"
#include "shell/gtk/window_queries.h"
#include "shell/scripts.h"
#include "shell/updater/updater.h"

namespace morvane::shell {
namespace {

using gtk::GObjectPtr;
using gtk::take_error;

// The name under which the page reaches the shell:
// window.webkit.messageHandlers.morvane.
constexpr char kHandlerName[] = "morvane";
constexpr char kScheme[] = "morvane";

// The web view's data and cache folders, where WebKit puts them when it is
// given none, named here so the window knows where the page's storage lies.
std::filesystem::path data_folder(const char* base) {
  const char* program = g_get_prgname();
  return std::filesystem::path(base) / (program ? program : "morvane");
}

// A web context whose data lies in those folders.
WebKitWebContext* new_web_context(const std::filesystem::path& data) {
  const std::filesystem::path cache = data_folder(g_get_user_cache_dir());
  GObjectPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", cache.c_str(), nullptr)));
  return webkit_web_context_new_with_website_data_manager(manager.get());
}

// The page's local storage: one SQLite file per origin, named after its
// scheme, host and port.
std::filesystem::path local_storage_in(const std::filesystem::path& data) {
  return data / "localstorage" / (std::string(kScheme) + "_localhost_0.localstorage");
}

// Paints the window and the web view in the page's background until the page
// draws its own, so a start shows no toolkit grey first.
void paint_background(GtkWidget* window, WebKitWebView* view, Theme theme) {
  const Rgb c = background_of(theme);
  const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &rgba);
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  const std::string rule = "window { background-color: rgb(" + std::to_string(c.r) + "," +
                           std::to_string(c.g) + "," + std::to_string(c.b) + "); }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

class GtkShell final : public Application, public ShellHost {
 public:
  GtkShell(app::AppContext context, std::vector<Module> modules, CommandHandler handler)
      : context_(std::move(context)),
        workers_(handler),
        router_(
            context_, *this, std::string(kAppOrigin),
            [this](std::string_view name, Payload payload, Reply reply) {
              return workers_.submit(name, std::move(payload), std::move(reply));
            },
            std::move(modules)) {}

  ~GtkShell() override {
    if (window_) gtk_widget_destroy(window_);
  }

  void create();
  int run() override;

  // ShellHost
  WindowState window_state() override { return gtk::window_state(window_); }
  std::vector<MonitorInfo> monitors() override { return gtk::monitors(window_); }
  std::optional<std::size_t> current_monitor() override { return gtk::current_monitor(window_); }
  Position cursor_position() override { return gtk::cursor_position(window_); }
  void minimize() override { gtk_window_iconify(GTK_WINDOW(window_)); }
  void toggle_maximize() override;
  void close() override { gtk_window_close(GTK_WINDOW(window_)); }
  void start_dragging() override { frameless_->start_dragging(); }
  void open_url(const std::string& url, Done done) override {
    gtk::open_default(url, "open " + url, std::move(done));
  }
  void reveal_item(const std::string& path, Done done) override {
    gtk::reveal_in_file_manager(path, std::move(done));
  }
  void choose(const FileDialog& dialog, DialogDone done) override {
    gtk::choose_files(GTK_WINDOW(window_), dialog, std::move(done));
  }
  void post_message(const std::string& json_text) override;
  void exit(int code) override;
  Result<void> restart() override;

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);

  app::AppContext context_;
  CommandWorkers workers_;
  Router router_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<gtk::Frameless> frameless_;  // watches view_; destroyed after the window
  int exit_code_ = 0;
  bool quitting_ = false;
};

void GtkShell::create() {
  const app::MainWindowSettings& settings = context_.main_window;

  const std::filesystem::path data = data_folder(g_get_user_data_dir());
  WebKitWebContext* web_context = new_web_context(data);
  webkit_web_context_register_uri_scheme(web_context, kScheme, &GtkShell::serve, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(web_context), kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::morvane",
                   G_CALLBACK(&GtkShell::on_message), this);
  // The page holds back a click that follows a change under the pointer
  // within the system's double-click time and distance; it reads them here.
  gint double_click_ms = 400, double_click_px = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms,
               "gtk-double-click-distance", &double_click_px, nullptr);
  const std::string double_click =
      "window.__MORVANE_DOUBLE_CLICK__ = {ms: " + std::to_string(double_click_ms) +
      ", px: " + std::to_string(double_click_px) + "};";
  // The bridge and the plugins' scripts go into the top frame only: no
  // frame below it gets window.__MORVANE__.
  std::vector<std::string_view> scripts = {bridge_script(), double_click};
  for (std::string_view script : router_.page_scripts()) scripts.push_back(script);
  for (std::string_view script : scripts) {
    const std::string source(script);
    WebKitUserScript* user_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(web_context);
  g_object_unref(content);

  WebKitSettings* view_settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(view_settings, settings.javascript);
#ifdef NDEBUG
  const bool devtools_default = false;
#else
  const bool devtools_default = true;
#endif
  webkit_settings_set_enable_developer_extras(view_settings,
                                              settings.devtools.value_or(devtools_default));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  frameless_ = std::make_unique<gtk::Frameless>(window, GTK_WIDGET(view_));
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, settings.inner_size.width, settings.inner_size.height);
  GdkGeometry hints{};
  hints.min_width = settings.min_inner_size.width;
  hints.min_height = settings.min_inner_size.height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_position(window, settings.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_accept_focus(window, settings.focusable);
  gtk_window_set_keep_above(window, settings.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);

  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(context_.default_window_icon.data(),
                                                      GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4,
                                                      nullptr, nullptr));
  gtk_window_set_icon(window, icon.get());

  paint_background(window_, view_, stored_theme(local_storage_in(data)));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Closing the main window ends the program; nothing intercepts it.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<GtkShell*>(self);
                     shell->window_ = nullptr;
                     if (!shell->quitting_) {
                       shell->quitting_ = true;
                       gtk_main_quit();
                     }
                   }),
                   this);

  // The page is opened at the origin's root, which the asset rules answer
  // with the page, so the page's router starts on its route "/".
  const std::string page = settings.page == "index.html" ? "/" : "/" + settings.page;
  webkit_web_view_load_uri(view_, (std::string(kAppOrigin) + page).c_str());
  if (settings.visible) gtk_widget_show_all(window_);
  if (settings.maximized) gtk_window_maximize(window);
}

int GtkShell::run() {
  gtk_main();
  return exit_code_;
}

void GtkShell::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  app::AssetResponse answer =
      app::serve_asset(shell->context_.assets, path ? path : "/", shell->context_.security_policy);
  if (answer.status != 200) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %d", path ? path : "/", answer.status);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize length = answer.body.size();
  auto body = std::make_unique<std::string>(std::move(answer.body));
  GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(body->data(), static_cast<gssize>(length), nullptr));
  // The stream reads from `body`; it is freed with the stream.
  g_object_set_data_full(G_OBJECT(stream.get()), "morvane-body", gtk::hand_off(std::move(body)),
                         &gtk::destroy_handed_off<std::string>);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  if (answer.content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                answer.content_security_policy->c_str());
  }
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const std::string message = text ? text : "";
  g_free(text);

  // The reply outlives this call when an operation answers later (a dialog).
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Reply answer = [reply, js](Result<std::string> result) {
    const std::string envelope = reply_envelope(result);
    JSCValue* returned = jsc_value_new_string(js, envelope.c_str());
    webkit_script_message_reply_return_value(reply, returned);
    g_object_unref(returned);
    g_object_unref(js);
    webkit_script_message_reply_unref(reply);
  };
  // The web view does not say which frame sent the message: the address is
  // the top frame's (router.h says what keeps other frames off the bridge).
  const char* uri = webkit_web_view_get_uri(shell->view_);
  const CallSource source{shell->context_.main_window.label, uri ? uri : ""};
  shell->router_.route(message, source, std::move(answer));
  return TRUE;
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Every frame stays on the application origin; a web, mail or tel link
      // meant for the outside goes through the opener's page script.
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && may_navigate(uri, kAppOrigin)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

void GtkShell::toggle_maximize() {
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

void GtkShell::post_message(const std::string& json_text) {
  const std::string script =
      "window.__MORVANE_DELIVER__ && window.__MORVANE_DELIVER__(" + json_text + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::exit(int code) {
  exit_code_ = code;
  if (!quitting_) {
    quitting_ = true;
    gtk_main_quit();
  }
}

Result<void> GtkShell::restart() {
  // After an update the running file has been replaced: this names the new one.
  const std::string executable = updater::current_executable().string();
  if (executable.empty()) return fail("restart: cannot find the running program");
  gchar* argv[] = {const_cast<gchar*>(executable.c_str()), nullptr};
  GError* error = nullptr;
  const bool started =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  if (!started) return fail("restart: " + take_error(error));
  exit(0);
  return {};
}

}  // namespace

Result<std::unique_ptr<Application>> Builder::build(app::AppContext context) && {
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  std::vector<Module> modules;
  modules.push_back(app_module());
  modules.push_back(window_module());
  for (Module& plugin : plugins_) modules.push_back(std::move(plugin));
  auto shell = std::make_unique<GtkShell>(std::move(context), std::move(modules), handler_);
  shell->create();
  return std::unique_ptr<Application>(std::move(shell));
}

void dispatch(std::function<void()> task) {
  using Task = std::function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*gtk::take_back<Task>(data))();
        return G_SOURCE_REMOVE;
      },
      gtk::hand_off(std::make_unique<Task>(std::move(task))), nullptr);
}

}  // namespace morvane::shell
