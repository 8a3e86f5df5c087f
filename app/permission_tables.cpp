// The main window's grant, resolved: the default sets of the shell's core
// modules (application, event, image, menu, path, resources, tray, web view,
// window), four window operations beyond the window's default set (close,
// minimize, start_dragging, toggle_maximize), and the default sets of the
// dialog, opener, process and updater plugins. Every entry is for the
// application's own pages in the window labelled "main" only.
#include "app/permissions.h"

namespace morvane::app {
namespace {

constexpr std::string_view kMain = "main";

// Sorted by operation name; check_call searches it by halves.
constexpr GrantedOperation kGranted[] = {
    // app (8)
    {"app:identifier", kMain},
    {"app:name", kMain},
    {"app:package_type", kMain},
    {"app:register_listener", kMain},
    {"app:remove_listener", kMain},
    {"app:shell_version", kMain},
    {"app:supports_multiple_windows", kMain},
    {"app:version", kMain},
    // dialog (3)
    {"dialog:message", kMain},
    {"dialog:open", kMain},
    {"dialog:save", kMain},
    // event (4)
    {"event:emit", kMain},
    {"event:emit_to", kMain},
    {"event:listen", kMain},
    {"event:unlisten", kMain},
    // image (5)
    {"image:from_bytes", kMain},
    {"image:from_path", kMain},
    {"image:new", kMain},
    {"image:rgba", kMain},
    {"image:size", kMain},
    // menu (22)
    {"menu:append", kMain},
    {"menu:create_default", kMain},
    {"menu:get", kMain},
    {"menu:insert", kMain},
    {"menu:is_checked", kMain},
    {"menu:is_enabled", kMain},
    {"menu:items", kMain},
    {"menu:new", kMain},
    {"menu:popup", kMain},
    {"menu:prepend", kMain},
    {"menu:remove", kMain},
    {"menu:remove_at", kMain},
    {"menu:set_accelerator", kMain},
    {"menu:set_as_app_menu", kMain},
    {"menu:set_as_help_menu_for_macos", kMain},
    {"menu:set_as_window_menu", kMain},
    {"menu:set_as_windows_menu_for_macos", kMain},
    {"menu:set_checked", kMain},
    {"menu:set_enabled", kMain},
    {"menu:set_icon", kMain},
    {"menu:set_text", kMain},
    {"menu:text", kMain},
    // opener (2)
    {"opener:open_url", kMain},
    {"opener:reveal_item_in_dir", kMain},
    // path (8)
    {"path:basename", kMain},
    {"path:dirname", kMain},
    {"path:extname", kMain},
    {"path:is_absolute", kMain},
    {"path:join", kMain},
    {"path:normalize", kMain},
    {"path:resolve", kMain},
    {"path:resolve_directory", kMain},
    // process (2)
    {"process:exit", kMain},
    {"process:restart", kMain},
    // resources (1)
    {"resources:close", kMain},
    // tray (12)
    {"tray:get_by_id", kMain},
    {"tray:new", kMain},
    {"tray:remove_by_id", kMain},
    {"tray:set_icon", kMain},
    {"tray:set_icon_as_template", kMain},
    {"tray:set_icon_with_as_template", kMain},
    {"tray:set_menu", kMain},
    {"tray:set_show_menu_on_left_click", kMain},
    {"tray:set_temp_dir_path", kMain},
    {"tray:set_title", kMain},
    {"tray:set_tooltip", kMain},
    {"tray:set_visible", kMain},
    // updater (4)
    {"updater:check", kMain},
    {"updater:download", kMain},
    {"updater:download_and_install", kMain},
    {"updater:install", kMain},
    // webview (4)
    {"webview:list", kMain},
    {"webview:position", kMain},
    {"webview:size", kMain},
    {"webview:toggle_devtools", kMain},
    // window (32)
    {"window:available_monitors", kMain},
    {"window:close", kMain},
    {"window:current_monitor", kMain},
    {"window:cursor_position", kMain},
    {"window:get_all_windows", kMain},
    {"window:inner_position", kMain},
    {"window:inner_size", kMain},
    {"window:internal_toggle_maximize", kMain},
    {"window:is_always_on_bottom", kMain},
    {"window:is_always_on_top", kMain},
    {"window:is_closable", kMain},
    {"window:is_decorated", kMain},
    {"window:is_enabled", kMain},
    {"window:is_focused", kMain},
    {"window:is_fullscreen", kMain},
    {"window:is_maximizable", kMain},
    {"window:is_maximized", kMain},
    {"window:is_minimizable", kMain},
    {"window:is_minimized", kMain},
    {"window:is_resizable", kMain},
    {"window:is_visible", kMain},
    {"window:is_visible_on_all_workspaces", kMain},
    {"window:minimize", kMain},
    {"window:monitor_from_point", kMain},
    {"window:outer_position", kMain},
    {"window:outer_size", kMain},
    {"window:primary_monitor", kMain},
    {"window:scale_factor", kMain},
    {"window:start_dragging", kMain},
    {"window:theme", kMain},
    {"window:title", kMain},
    {"window:toggle_maximize", kMain},
};

// The opener's default set carries the only scope: what it may hand to the
// system's default handler.
constexpr std::string_view kOpenerAllow[] = {"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace

PermissionTables permission_tables() noexcept {
  return PermissionTables{
      .granted = kGranted,
      .denied = {},
      .opener_scope = UrlScope{.allow = kOpenerAllow, .deny = {}},
      .app_permissions = false,
  };
}

}  // namespace morvane::app
