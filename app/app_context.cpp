/*
 * Assembles the application context from constants of the build. Small helpers each return one
 * fixed piece: the product record, the main window settings and the updater plugin JSON. parse_url
 * turns the development address text into a Url. build_context parses the version and that address
 * first and returns the first parse error before assembling anything. It then gathers those
 * pieces, the policy text, the icon list, the embedded window icon, the assets passed in and the
 * permission tables into one AppContext.
 */
#include "app/app_context.h"

#include <charconv>

#include "app/build_settings.h"

namespace morvane::app {

// The default window icon, decoded from icons/32x32.png when the program is
// built.
extern const unsigned char kDefaultWindowIcon[4096];

namespace {

// The page's policy. connect-src names only the command channel: "ipc:" and a
// loopback origin where nothing listens, because this shell carries calls over
// the web view's script message channel; the page's own fetches go nowhere.
constexpr std::string_view kSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; img-src 'self' data:; connect-src ipc: http://127.0.0.1:14200";

// Kept twice in the product record: as this text and as its parse_semver result, so both come from
// this one constant.
constexpr std::string_view kVersion = "0.1.0";
// Parsed by parse_url on every build_context call; if the parser rejects it, build_context fails
// with the parser's message.
constexpr std::string_view kDevUrl = "http://localhost:1420/";

// True only for a non-empty run of ASCII digits, so "1420" passes while "", "+1" and "1 " do not.
bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Takes the already parsed version so the record carries both the text and its parsed parts
// without parsing again here.
ProductInfo product_info(SemVer version) {
  return ProductInfo{
      .name = "Morvane",
      .version = std::string(kVersion),
      .parsed_version = std::move(version),
      .identifier = "com.tarnwick2.morvane",
      .authors = "tarnwick2",
      .description =
          "One view of a Claude Code setup, its skills and MCP servers, and a "
          "starter that launches coding agents from saved loadouts.",
      .package_name = "morvane",
  };
}

// The window draws no system decorations and opens at 1180 by 820 with a 720 by 560 floor and no
// ceiling; the unset optionals leave theme and developer tools to the shell.
MainWindowSettings main_window() {
  return MainWindowSettings{
      .label = "main",
      .title = "Morvane",
      .page = "index.html",
      .inner_size = {1180, 820},
      .min_inner_size = {720, 560},
      .max_inner_size = std::nullopt,
      .centered = false,
      .decorations = false,
      .resizable = true,
      .maximizable = true,
      .minimizable = true,
      .closable = true,
      .create_at_start = true,
      .visible = true,
      .focus = true,
      .focusable = true,
      .shadow = true,
      .drag_drop = true,
      .fullscreen = false,
      .maximized = false,
      .transparent = false,
      .always_on_top = false,
      .always_on_bottom = false,
      .visible_on_all_workspaces = false,
      .content_protected = false,
      .skip_taskbar = false,
      .zoom_hotkeys = false,
      .browser_extensions = false,
      .incognito = false,
      .secure_scheme = false,
      .javascript = true,
      .autofill = true,
      .theme = std::nullopt,
      .devtools = std::nullopt,
  };
}

// Ordered JSON keeps the keys in the order written here; the endpoint and public key are the
// build's updater constants.
nlohmann::ordered_json plugin_settings() {
  return {{"updater",
           {{"endpoints", {kUpdaterEndpoint}},
            {"pubkey", kUpdaterPubkey},
            {"windows", {{"installMode", "passive"}}}}}};
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  // Every rejection returns this one message, quoting the whole input text.
  auto invalid = [&] { return fail("invalid URL `" + std::string(text) + "`"); };
  // A scheme separator is required, so "localhost:1420" is rejected here.
  std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return invalid();
  Url url{.scheme = std::string(text.substr(0, colon)), .host = {}, .port = 0, .path = "/"};
  // Only http and https are accepted; the scheme fixes the default port, which an explicit port
  // later overrides.
  if (url.scheme == "http") {
    url.port = 80;
  } else if (url.scheme == "https") {
    url.port = 443;
  } else {
    return invalid();
  }
  std::string_view rest = text.substr(colon + 3);
  // The authority runs to the first '/' or, when there is none, to the end of the text.
  std::size_t slash = std::min(rest.find('/'), rest.size());
  std::string_view authority = rest.substr(0, slash);
  if (slash < rest.size()) url.path = std::string(rest.substr(slash));
  // Only the last ':' can start a port, so everything before it stays in the host.
  if (std::size_t port = authority.rfind(':'); port != std::string_view::npos) {
    std::string_view digits = authority.substr(port + 1);
    std::uint16_t value = 0;
    // Parsing into a 16-bit value makes "99999" fail as out of range; is_digits catches an empty
    // port such as "host:" and letters such as "x".
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (!is_digits(digits) || error != std::errc() || end != digits.data() + digits.size()) {
      return invalid();
    }
    url.port = value;
    authority = authority.substr(0, port);
  }
  if (authority.empty() || authority.find_first_of("@ ") != std::string_view::npos)
    return invalid();
  url.host = std::string(authority);
  return url;
}

Result<AppContext> build_context(EmbeddedAssets assets) {
  // Both constant texts are parsed before anything is assembled, so a failure returns only the
  // parser's error.
  auto version = parse_semver(kVersion);
  if (!version) return fail(version.error());
  auto dev_url = parse_url(kDevUrl);
  if (!dev_url) return fail(dev_url.error());
  return AppContext{
      .product = product_info(std::move(*version)),
      .main_window = main_window(),
      .security_policy = std::string(kSecurityPolicy),
      .build = BuildSettings{.frontend_dist = "../build", .dev_url = std::move(*dev_url)},
      .package_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"},
      .plugin_settings = plugin_settings(),
      .default_window_icon = std::span<const unsigned char, 4096>(kDefaultWindowIcon),
      .assets = assets,
      .permissions = permission_tables(),
  };
}

}  // namespace morvane::app
