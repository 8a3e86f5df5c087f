// The GTK 3 / WebKitGTK 4.1 window shell. Everything here runs on the GTK
// main thread, and nothing here waits: the program's commands run on
// CommandWorkers, the opener's work is GIO's asynchronous calls, and other
// threads come in only through dispatch().
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/asset_serving.h"
#include "shell/application.h"
#include "shell/command_workers.h"
#include "shell/scripts.h"
#include "shell/stored_theme.h"
#include "shell/updater/updater.h"

namespace morvane::shell {
namespace {

// The name under which the page reaches the shell:
// window.webkit.messageHandlers.morvane.
constexpr char kHandlerName[] = "morvane";
// The custom URI scheme whose requests serve() answers from the application's assets;
// local_storage_in() also names the storage file after it.
constexpr char kScheme[] = "morvane";

// Lets a unique_ptr drop one GObject reference with g_object_unref when it goes out of scope.
template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// The web view's data and cache folders, where WebKit puts them when it is
// given none, named here so the window knows where the page's storage lies.
std::filesystem::path data_folder(const char* base) {
  // g_get_prgname() can be null when no program name was set; "morvane" is used then, e.g. a base
  // of "~/.local/share" gives "~/.local/share/morvane".
  const char* program = g_get_prgname();
  return std::filesystem::path(base) / (program ? program : "morvane");
}

// A web context whose data lies in those folders.
WebKitWebContext* new_web_context(const std::filesystem::path& data) {
  // The cache goes under the user's cache folder, while the data folder comes from the caller,
  // which also uses it to find the stored theme.
  const std::filesystem::path cache = data_folder(g_get_user_cache_dir());
  // Both base directories are set on the manager, so WebKit places the page's storage where
  // local_storage_in() looks for it.
  GObjectPtr<WebKitWebsiteDataManager> manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", cache.c_str(), nullptr)));
  return webkit_web_context_new_with_website_data_manager(manager.get());
}

// The page's local storage: one SQLite file per origin, named after its
// scheme, host and port.
std::filesystem::path local_storage_in(const std::filesystem::path& data) {
  // E.g. a data folder "/d/morvane" gives
  // "/d/morvane/localstorage/morvane_localhost_0.localstorage".
  return data / "localstorage" / (std::string(kScheme) + "_localhost_0.localstorage");
}

// Paints the window and the web view in the page's background until the page
// draws its own, so a start shows no toolkit grey first.
void paint_background(GtkWidget* window, WebKitWebView* view, Theme theme) {
  const Rgb c = background_of(theme);
  // background_of() gives 0–255 channels and GdkRGBA wants 0–1 doubles, e.g. 255 becomes 1.0 and
  // 51 becomes 0.2; the colour is fully opaque.
  const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &rgba);
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  // E.g. the colour (30, 30, 30) gives the rule "window { background-color: rgb(30,30,30); }".
  const std::string rule = "window { background-color: rgb(" + std::to_string(c.r) + "," +
                           std::to_string(c.g) + "," + std::to_string(c.b) + "); }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  // At application priority the rule overrides the theme's own window background.
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Consumes the error: it returns its message and frees it, so the caller must not touch the error
// afterwards; a null error, or one with no message, gives "unknown error".
std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// The one window of the program: the Application whose run() drives the GTK main loop, and the
// ShellHost through which the router acts on the window and the desktop.
class GtkShell final : public Application, public ShellHost {
 public:
  // Members are initialized in declaration order, so context_ and workers_ already exist when
  // router_ is built with them; every command the router accepts goes to workers_.submit().
  GtkShell(app::AppContext context, std::vector<Module> modules, CommandHandler handler)
      : context_(std::move(context)),
        workers_(handler),
        router_(context_, *this, std::string(kAppOrigin),
                [this](std::string_view name, Payload payload, Reply reply) {
                  return workers_.submit(name, std::move(payload), std::move(reply));
                },
                std::move(modules)) {}

  ~GtkShell() override {
    // Destroying the window runs the "destroy" handler set in create(), which clears window_ and
    // quits the main loop unless a quit is already under way.
    if (window_) gtk_widget_destroy(window_);
  }

  // Builds the web view and the window and starts loading the page; Builder::build() calls it
  // once, before run().
  void create();
  int run() override;

  // ShellHost
  WindowState window_state() override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<std::size_t> current_monitor() override;
  Position cursor_position() override;
  // Like the other window operations, this expects create() to have set window_.
  void minimize() override { gtk_window_iconify(GTK_WINDOW(window_)); }
  void toggle_maximize() override;
  void close() override { gtk_window_close(GTK_WINDOW(window_)); }
  void start_dragging() override;
  void open_url(const std::string& url, Done done) override;
  void reveal_item(const std::string& path, Done done) override;
  void choose(const FileDialog& dialog, DialogDone done) override;
  void post_message(const std::string& json_text) override;
  void exit(int code) override;
  Result<void> restart() override;

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  std::optional<GdkWindowEdge> edge_at(double x, double y) const;
  bool past_drag_threshold(int root_x, int root_y) const;
  void begin_move(guint32 time);

  // Declared before router_ because the router is constructed from it.
  app::AppContext context_;
  CommandWorkers workers_;
  Router router_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Set by exit() and returned by run() once the main loop ends.
  int exit_code_ = 0;
  // Makes sure gtk_main_quit() runs once, whether exit() or the window's destruction comes first.
  bool quitting_ = false;
  bool on_border_ = false;  // the pointer shows a resize shape
  // The last primary-button press on the page, which a drag continues.
  struct Press {
    int root_x = 0, root_y = 0;
    guint32 time = GDK_CURRENT_TIME;
  } last_press_;
  bool button_held_ = false;   // that press has not been released yet
  bool move_pending_ = false;  // the page asked to move the window from it
};

// The web context, the content manager and their scripts must all be in place before the view is
// made from them, and the view before the window that holds it.
void GtkShell::create() {
  const app::MainWindowSettings& settings = context_.main_window;

  const std::filesystem::path data = data_folder(g_get_user_data_dir());
  WebKitWebContext* web_context = new_web_context(data);
  // Every request on the scheme goes to serve() with this shell as its data.
  webkit_web_context_register_uri_scheme(web_context, kScheme, &GtkShell::serve, this, nullptr);
  // Registering the scheme as secure makes WebKit treat pages on it the way it treats https pages.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(web_context), kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The handler name must match the "::morvane" detail of the signal connected next, or the page's
  // messages never reach on_message().
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::morvane",
                   G_CALLBACK(&GtkShell::on_message), this);
  // The page holds back a click that follows a change under the pointer
  // within the system's double-click time and distance; it reads them here.
  gint double_click_ms = 400, double_click_px = 5;
  // The defaults of 400 ms and 5 px stay only where the settings object does not fill them in.
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms,
               "gtk-double-click-distance", &double_click_px, nullptr);
  // With the defaults this gives "window.__MORVANE_DOUBLE_CLICK__ = {ms: 400, px: 5};".
  const std::string double_click = "window.__MORVANE_DOUBLE_CLICK__ = {ms: " +
                                   std::to_string(double_click_ms) +
                                   ", px: " + std::to_string(double_click_px) + "};";
  // The bridge and the plugins' scripts go into the top frame only: no
  // frame below it gets window.__MORVANE__.
  std::vector<std::string_view> scripts = {bridge_script(), double_click};
  // The plugins' scripts come after the bridge and the double-click values, and are injected at
  // document start in this order.
  for (std::string_view script : router_.page_scripts()) scripts.push_back(script);
  for (std::string_view script : scripts) {
    // A string_view need not end in a null byte, so each script is copied into a std::string
    // before its C string is passed on.
    const std::string source(script);
    WebKitUserScript* user_script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                       "user-content-manager", content, nullptr));
  // The view was built from the context and the content manager, so this function's own references
  // are dropped here.
  g_object_unref(web_context);
  g_object_unref(content);

  WebKitSettings* view_settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(view_settings, settings.javascript);
#ifdef NDEBUG
  // Without an explicit devtools setting, release builds have the developer tools off and debug
  // builds have them on.
  const bool devtools_default = false;
#else
  const bool devtools_default = true;
#endif
  webkit_settings_set_enable_developer_extras(view_settings,
                                              settings.devtools.value_or(devtools_default));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&GtkShell::on_button_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(&GtkShell::on_button_release), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(&GtkShell::on_motion), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, settings.title.c_str());
  // The inner size becomes the default size, which the user can later change, while the minimum
  // inner size becomes a hard minimum through the geometry hints.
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

  // The bytes are read in place as 32×32 RGBA with 128 bytes per row and no destroy function, so
  // default_window_icon must hold at least 4096 bytes and context_ keeps them alive for as long as
  // the shell.
  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(context_.default_window_icon.data(),
                                                      GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4,
                                                      nullptr, nullptr));
  gtk_window_set_icon(window, icon.get());

  // The stored theme is read from the page's local storage, so the first frame already has the
  // page's background.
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
  // Maximizing comes after showing, on the window as it appears.
  if (settings.maximized) gtk_window_maximize(window);
}

int GtkShell::run() {
  // Blocks until gtk_main_quit() is called, either by exit() or by the window's destruction.
  gtk_main();
  return exit_code_;
}

// Answers each request on the custom scheme from the in-memory assets, applying the context's
// security policy.
void GtkShell::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  app::AssetResponse answer = app::serve_asset(shell->context_.assets, path ? path : "/",
                                               shell->context_.security_policy);
  // Any status other than 200 is reported to WebKit as a not-found error whose text names the path
  // and the status, e.g. "/missing.js: 404".
  if (answer.status != 200) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: %d",
                                path ? path : "/", answer.status);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The length is taken before the body is moved out of the answer, which leaves answer.body
  // empty.
  const gsize length = answer.body.size();
  // The memory stream reads the bytes without copying them, so they live on the heap until the
  // stream frees them.
  auto* body = new std::string(std::move(answer.body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
      body->data(), static_cast<gssize>(length), nullptr));
  // The stream reads from `body`; it is freed with the stream.
  g_object_set_data_full(G_OBJECT(stream.get()), "morvane-body", body,
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  // The Content-Security-Policy header is added only when the asset rules return a policy for this
  // response.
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

// Hands each message from the page to the router, together with a reply that can be answered
// later.
gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  // A message that is not a string is routed as an empty string.
  const std::string message = text ? text : "";
  g_free(text);

  // The reply outlives this call when an operation answers later (a dialog).
  webkit_script_message_reply_ref(reply);
  // Both references are dropped inside the answer, so the router must call it exactly once: never
  // calling it leaks the reply and the context.
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Reply answer = [reply, js](Result<std::string> result) {
    // The result, success or error, is wrapped by reply_envelope() into one string, which the page
    // receives as the message's return value.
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
  // Returning TRUE tells WebKit that this handler answers the message through the reply.
  return TRUE;
}

// Keeps every navigation on the application origin and refuses every request for a new window.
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
      // A navigation without an address, or one that may_navigate() rejects, is ignored, and the
      // frame stays where it is.
      if (uri && may_navigate(uri, kAppOrigin)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    // New windows are refused outright; nothing here opens a second view.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      // Other decisions, such as responses, are left to WebKit's default handling.
      return FALSE;
  }
}

// The window has no frame, so its outermost pixels are the resize border.
constexpr int kResizeBorder = 5;

// Takes coordinates within the web view; the corners are tested before the sides so that a point
// near both borders gets the diagonal edge.
std::optional<GdkWindowEdge> GtkShell::edge_at(double x, double y) const {
  GtkWindow* window = GTK_WINDOW(window_);
  // A window that cannot be resized, or one that is maximized, has no resize border.
  if (!gtk_window_get_resizable(window) || gtk_window_is_maximized(window)) return std::nullopt;
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
  // E.g. a view 800 wide has its left border at x 0 through 4 and its right border at x 795
  // through 799.
  const bool left = x < kResizeBorder, right = x >= width - kResizeBorder;
  const bool top = y < kResizeBorder, bottom = y >= height - kResizeBorder;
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

// Only the single press of the primary button is handled here; double and triple presses and other
// buttons reach the page unchanged.
gboolean GtkShell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  if (auto edge = shell->edge_at(event->x, event->y)) {
    // A press on the border starts a window-manager resize, and returning TRUE keeps that press
    // from the page.
    gtk_window_begin_resize_drag(GTK_WINDOW(shell->window_), *edge, GDK_BUTTON_PRIMARY,
                                 static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                                 event->time);
    return TRUE;
  }
  // Any other press is recorded for start_dragging(), and returning FALSE passes it on to the
  // page.
  shell->last_press_ = {static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                        event->time};
  shell->button_held_ = true;
  // A new press starts fresh, so a move request from an earlier press cannot carry over.
  shell->move_pending_ = false;
  return FALSE;
}

gboolean GtkShell::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Any primary release ends both the press and a move the page asked for and that never crossed
  // the threshold.
  if (event->button == GDK_BUTTON_PRIMARY) shell->button_held_ = shell->move_pending_ = false;
  return FALSE;
}

// While a move is pending, it starts the move once the pointer passes the threshold; otherwise it
// sets the resize cursor on the border.
gboolean GtkShell::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (shell->move_pending_) {
    const int x = static_cast<int>(event->x_root), y = static_cast<int>(event->y_root);
    // Below the threshold the motion still reaches the page.
    if (!shell->past_drag_threshold(x, y)) return FALSE;
    shell->begin_move(event->time);
    return TRUE;
  }
  const auto edge = shell->edge_at(event->x, event->y);
  GdkWindow* target = gtk_widget_get_window(widget);
  if (!edge) {
    // Leaving the border hands the pointer's shape back to the page.
    if (shell->on_border_) gdk_window_set_cursor(target, nullptr);
    shell->on_border_ = false;
    return FALSE;
  }
  // The names follow GdkWindowEdge's order (north-west, north, north-east, west, east, south-west,
  // south, south-east), so the edge's value indexes the array directly.
  static constexpr const char* kCursors[] = {"nw-resize", "n-resize", "ne-resize", "w-resize",
                                             "e-resize",  "sw-resize", "s-resize", "se-resize"};
  GObjectPtr<GdkCursor> cursor(
      gdk_cursor_new_from_name(gtk_widget_get_display(widget), kCursors[*edge]));
  gdk_window_set_cursor(target, cursor.get());
  shell->on_border_ = true;
  // While the pointer is on the border, motion events are kept from the page.
  return TRUE;
}

void GtkShell::toggle_maximize() {
  if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  } else {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
}

// A press on the drag region hands the pointer to the window manager only once
// it has moved past the drag threshold. Handing it over at the press would
// swallow the second press of a double press, which then never reaches the
// page as one (and a plain click would leave the manager moving the window).
void GtkShell::start_dragging() {
  // A press already released means the page's request came after a plain click, so nothing moves.
  if (!button_held_) return;  // the press was a click, and it is over
  // From here on, on_motion() starts the move once the pointer passes the threshold.
  move_pending_ = true;
  // The call comes from the page a moment after the press: the pointer may
  // already be past the threshold, with no further motion to come.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = last_press_.root_x, y = last_press_.root_y;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  // If the pointer has already moved far enough, the move starts now rather than waiting for
  // motion that may never come.
  if (past_drag_threshold(x, y)) begin_move(gtk_get_current_event_time());
}

bool GtkShell::past_drag_threshold(int root_x, int root_y) const {
  // Compares the recorded press with the given point using GTK's drag threshold for the view.
  return gtk_drag_check_threshold(GTK_WIDGET(view_), last_press_.root_x, last_press_.root_y,
                                  root_x, root_y);
}

// The move starts from the press, as GTK's own title bars do: the window
// catches up with the pointer, so the threshold's few pixels are not lost.
void GtkShell::begin_move(guint32 time) {
  // The window manager takes the pointer: the release never reaches the page.
  button_held_ = move_pending_ = false;
  // The press coordinates, not the pointer's current ones, are handed to the window manager.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), GDK_BUTTON_PRIMARY, last_press_.root_x,
                             last_press_.root_y, time);
}

// Reads the same values as window_queries' window_state(), from this shell's own window.
WindowState GtkShell::window_state() {
  GtkWindow* window = GTK_WINDOW(window_);
  WindowState state;
  state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
  const int scale = gtk_widget_get_scale_factor(window_);
  state.scale_factor = scale;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  state.outer_position = state.inner_position = {x * scale, y * scale};
  state.outer_size = state.inner_size = {width * scale, height * scale};
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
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
  state.maximizable = state.resizable;
  state.minimizable = true;
  state.closable = gtk_window_get_deletable(window);
  state.visible = gtk_widget_get_visible(window_);
  state.enabled = gtk_widget_get_sensitive(window_);
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme_name, nullptr);
  state.dark_theme = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
  g_free(theme_name);
  return state;
}

// Built like window_queries' monitors(): the primary first, the others in the display's order.
std::vector<MonitorInfo> GtkShell::monitors() {
  std::vector<MonitorInfo> all;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    MonitorInfo info{model ? model : "", {area.x * scale, area.y * scale},
                     {area.width * scale, area.height * scale}, {work.x * scale, work.y * scale},
                     {work.width * scale, work.height * scale}, static_cast<double>(scale)};
    if (monitor == primary) {
      all.insert(all.begin(), std::move(info));
    } else {
      all.push_back(std::move(info));
    }
  }
  return all;
}

// Walks the monitors in the order monitors() uses, so the index points into its list.
std::optional<std::size_t> GtkShell::current_monitor() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (!gdk_window) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* current = gdk_display_get_monitor_at_window(display, gdk_window);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (!current) return std::nullopt;
  if (current == primary || !primary) return 0;
  // monitors() puts the primary first and keeps the others in order.
  std::size_t index = 1;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == primary) continue;
    if (monitor == current) return index;
    ++index;
  }
  return std::nullopt;
}

// With no pointer device the position is (0, 0); otherwise it is the pointer's screen position
// scaled to physical pixels.
Position GtkShell::cursor_position() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  const int scale = gtk_widget_get_scale_factor(window_);
  return {x * scale, y * scale};
}

// Hands `uri` to its default handler; `done` gets the outcome, with `what`
// in front of an error.
void launch_default(const std::string& uri, std::string what, ShellHost::Done done) {
  // Carries the error prefix and the callback through GIO's asynchronous call; the completion
  // callback owns it and deletes it once done has run.
  struct Job {
    std::string what;
    ShellHost::Done done;
  };
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          return job->done(fail(job->what + ": " + take_error(error)));
        }
        job->done({});
      },
      new Job{std::move(what), std::move(done)});
}

std::string uri_of(GFile* file) {
  gchar* uri = g_file_get_uri(file);
  std::string text = uri;
  g_free(uri);
  return text;
}

// A reveal in flight: asks the file manager to select the item; without one
// that answers, opens the folder that holds it in its default handler.
struct Reveal {
  // Kept for the error text of the folder fallback, "reveal {path}: …".
  std::string path;
  std::string item_uri;
  std::string parent_uri;
  ShellHost::Done done;

  // Without a session bus the item's folder is opened instead; the error from g_bus_get is not
  // kept.
  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* reveal = static_cast<Reveal*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return reveal->open_parent();
    const gchar* items[] = {reveal->item_uri.c_str(), nullptr};
    // The call gives up after 2000 ms; "(^ass)" packs the null-terminated list of one item
    // together with an empty startup id.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           2000, nullptr, &Reveal::on_shown, reveal);
    g_object_unref(bus);  // the call holds the connection while it runs
    g_object_unref(bus);
  }

  // Any failure, whether nothing owns the file manager's name, it answers with an error or it
  // times out, falls back to opening the folder.
  static void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* reveal = static_cast<Reveal*>(data);
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (!answer) return reveal->open_parent();
    g_variant_unref(answer);
    // On success the Reveal is deleted as this function returns, just after done has been called.
    std::unique_ptr<Reveal> finished(reveal);
    finished->done({});
  }

  void open_parent() {
    // The Reveal is deleted only when this function returns, so parent_uri and path are still
    // valid while launch_default() reads them; done is moved into the launch job.
    std::unique_ptr<Reveal> finished(this);
    launch_default(parent_uri, "reveal " + path, std::move(done));
  }
};

void GtkShell::open_url(const std::string& url, Done done) {
  // Errors read "open {url}: {GIO's text}".
  launch_default(url, "open " + url, std::move(done));
}

void GtkShell::reveal_item(const std::string& path, Done done) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
  auto* reveal = new Reveal{path, uri_of(file.get()), uri_of(parent ? parent.get() : file.get()),
                            std::move(done)};
  // From here on the Reveal belongs to its callbacks, and whichever path ends the reveal deletes
  // it.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &Reveal::on_bus, reveal);
}

void GtkShell::choose(const FileDialog& dialog, DialogDone done) {
  // Save takes precedence over directory, and directory over open.
  const GtkFileChooserAction action = dialog.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = dialog.title.value_or(dialog.save        ? "Save File"
                                                  : dialog.directory ? "Open Folder"
                                                                     : "Open File");
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), GTK_WINDOW(window_), action, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(as_chooser, dialog.multiple);
  // Overwrite confirmation only affects save dialogs; GTK ignores it for the other actions.
  gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  if (dialog.default_path) {
    // An existing folder becomes the starting folder; any other path is given as the file name,
    // which preselects it or, for a save, proposes its name.
    if (g_file_test(dialog.default_path->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(as_chooser, dialog.default_path->c_str());
    } else {
      gtk_file_chooser_set_filename(as_chooser, dialog.default_path->c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The callback goes on the heap because the dialog answers after this function returns; the
  // response handler takes ownership of it.
  auto* pending = new DialogDone(std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response,
                                                       gpointer data) {
                     std::unique_ptr<DialogDone> finish(static_cast<DialogDone*>(data));
                     std::optional<std::vector<std::string>> paths;
                     // Any response other than accept, such as a cancel or a closed dialog, yields
                     // no value; an accept with nothing selected yields an empty list.
                     if (response == GTK_RESPONSE_ACCEPT) {
                       paths.emplace();
                       GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
                       for (GSList* n = names; n; n = n->next) {
                         paths->emplace_back(static_cast<char*>(n->data));
                       }
                       g_slist_free_full(names, g_free);
                     }
                     // Drops the reference the chooser was created with, before done runs.
                     g_object_unref(native);
                     (*finish)(std::move(paths));
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// json_text is inserted into the script as it is, so it must be a valid JavaScript expression;
// before the bridge defines __MORVANE_DELIVER__ the call does nothing, and its result is never
// read.
void GtkShell::post_message(const std::string& json_text) {
  const std::string script =
      "window.__MORVANE_DELIVER__ && window.__MORVANE_DELIVER__(" + json_text + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A second call still changes the code that run() returns, but does not quit again.
void GtkShell::exit(int code) {
  exit_code_ = code;
  if (!quitting_) {
    quitting_ = true;
    gtk_main_quit();
  }
}

// Starts a new copy of the program, with no arguments, and then quits this one; if the start
// fails, the error is returned and this process keeps running.
Result<void> GtkShell::restart() {
  // After an update the running file has been replaced: this names the new one.
  const std::string executable = updater::current_executable().string();
  if (executable.empty()) return fail("restart: cannot find the running program");
  gchar* argv[] = {const_cast<gchar*>(executable.c_str()), nullptr};
  GError* error = nullptr;
  const bool started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                     nullptr, &error);
  // Error text reads "restart: " followed by GLib's message.
  if (!started) return fail("restart: " + take_error(error));
  exit(0);
  return {};
}

}  // namespace

// Fails without a display; otherwise the app and window modules come first, then the plugins in
// the order they were added, and the shell is created before it is returned.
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

// Can be called from any thread: the task runs once, on the thread that runs the default main
// context, and is deleted right after it has run.
void dispatch(std::function<void()> task) {
  auto* queued = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
        (*run)();
        return G_SOURCE_REMOVE;
      },
      queued, nullptr);
}

}  // namespace morvane::shell
