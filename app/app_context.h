// The application context: the one record of build-time configuration from
// which the window shell runs the program. Every value is a constant of the
// build; nothing is read from files, the registry or the environment, and
// nothing changes it once built.
//
// Start-up builds it exactly once, on a thread of its own with a stack of
// CONTEXT_STACK_BYTES (the shell's `run` creates and joins that thread), then
// hands it whole to the shell, which only reads it from then on; it may be
// read from any thread without a lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/embedded_assets.h"
#include "app/permissions.h"
#include "base/result.h"
#include "base/semver.h"

namespace morvane::app {

// Stack size of the thread that builds the context. When that thread cannot
// be created, start-up writes "unable to create thread with 8MiB stack: "
// followed by the system's error to the error stream and exits with 101.
constexpr std::size_t CONTEXT_STACK_BYTES = 8388608;

// The version text is parsed by the shared semantic-version reader.
using morvane::parse_semver;
using morvane::SemVer;

struct ProductInfo {
  std::string name;          // "Morvane": also the window title
  std::string version;       // "0.1.0": the answer of "app:version"
  SemVer parsed_version;     // 0, 1, 0
  std::string identifier;    // "com.tarnwick2.morvane"
  std::string authors;       // "tarnwick2"
  std::string description;   // one sentence
  std::string package_name;  // "morvane"
};

struct LogicalSize {
  int width;
  int height;
};

enum class Theme { kLight, kDark };

// The one main window. Values the shell cannot honour on a platform are
// left to it; everything else it applies as given.
struct MainWindowSettings {
  std::string label;  // "main": the label the permission tables grant to
  std::string title;  // "Morvane"
  std::string page;   // "index.html", served from the embedded assets
  LogicalSize inner_size;
  LogicalSize min_inner_size;
  std::optional<LogicalSize> max_inner_size;           // none
  bool centered;                                       // false: the system places the window
  bool decorations;                                    // false: the page draws its own title bar
  bool resizable, maximizable, minimizable, closable;  // all true
  bool create_at_start, visible, focus, focusable;     // all true
  bool shadow;                                         // true
  bool drag_drop;                                      // true: the web view handles file drops
  bool fullscreen, maximized, transparent, always_on_top, always_on_bottom,
      visible_on_all_workspaces, content_protected, skip_taskbar;   // all false
  bool zoom_hotkeys, browser_extensions, incognito, secure_scheme;  // all false
  bool javascript;                                                  // true
  bool autofill;                                                    // true
  std::optional<Theme> theme;                                       // none: follow the system
  std::optional<bool> devtools;  // none: the shell's build default
};

// A parsed http(s) address: scheme, host, port (the scheme's default when the
// text names none) and path.
struct Url {
  std::string scheme;
  std::string host;
  std::uint16_t port;
  std::string path;
};

// Parses "scheme://host[:port][path]" for http and https. Fails with
// "invalid URL `{text}`".
[[nodiscard]] Result<Url> parse_url(std::string_view text);

struct BuildSettings {
  std::string frontend_dist;  // "../build", relative to the application folder
  Url dev_url;                // http://localhost:1420/ (shipped builds serve the assets)
};

struct AppContext {
  ProductInfo product;
  MainWindowSettings main_window;
  std::string security_policy;  // the six directives, "; "-separated
  BuildSettings build;
  std::array<std::string_view, 5> package_icons;  // "icons/32x32.png", …
  // {"updater": {"endpoints": [feed], "pubkey": key, "windows":
  // {"installMode": "passive"}}}: the feed address and the Base64 of a
  // minisign public key file are build settings (MORVANE_UPDATER_ENDPOINT,
  // MORVANE_UPDATER_PUBKEY).
  nlohmann::ordered_json plugin_settings;
  std::span<const unsigned char, 4096> default_window_icon;  // 32 x 32 RGBA, rows top down
  EmbeddedAssets assets;
  PermissionTables permissions;
};

// Assembles the context around the embedded assets, which it owns from then
// on. Fails only if one of the build's constant texts (the version, the
// development address) does not parse; start-up then writes one line to the
// error stream and exits with 101.
[[nodiscard]] Result<AppContext> build_context(EmbeddedAssets assets);

}  // namespace morvane::app
