/*
 * Tests that build_context yields the expected constants, that the updater settings hold one https
 * feed and a Base64 minisign public key, and that the package icon files exist in their formats.
 * It also checks that the embedded window icon matches an independent decode of the same file, and
 * which texts the version and address parsers accept and reject.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <filesystem>

#include "testing/temp_home.h"

namespace morvane::app {

// Declared here so the test can compare the context's span against the array's own address.
extern const unsigned char kDefaultWindowIcon[4096];

namespace {

// A build define; each icon path in the context is resolved against this folder.
const std::filesystem::path kAppDir = MORVANE_APP_SOURCE_DIR;

// Builds a fresh context for each test and reports the builder's error text when building fails.
AppContext context() {
  auto built = build_context(embedded_assets());
  EXPECT_TRUE(built.has_value()) << built.error();
  return std::move(*built);
}

TEST(AppContext, ProductAndMainWindow) {
  AppContext c = context();
  EXPECT_EQ(c.product.name, "Morvane");
  EXPECT_EQ(c.product.version, "0.1.0");
  EXPECT_EQ(c.product.parsed_version.major, 0u);
  EXPECT_EQ(c.product.parsed_version.minor, 1u);
  EXPECT_EQ(c.product.parsed_version.patch, 0u);
  EXPECT_EQ(c.product.identifier, "com.tarnwick2.morvane");
  EXPECT_EQ(c.product.authors, "tarnwick2");
  EXPECT_EQ(c.product.package_name, "morvane");

  const MainWindowSettings& w = c.main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Morvane");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.inner_size.width, 1180);
  EXPECT_EQ(w.inner_size.height, 820);
  EXPECT_EQ(w.min_inner_size.width, 720);
  EXPECT_EQ(w.min_inner_size.height, 560);
  EXPECT_FALSE(w.max_inner_size.has_value());
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.centered);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.visible && w.focus);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top || w.skip_taskbar);
  EXPECT_FALSE(w.theme.has_value());

  EXPECT_EQ(c.build.frontend_dist, "../build");
  EXPECT_EQ(c.build.dev_url.port, 1420);
  EXPECT_EQ(c.build.dev_url.path, "/");
  // The permission table expectations: app permissions off and exactly 107 granted entries.
  EXPECT_FALSE(c.permissions.app_permissions);
  EXPECT_EQ(c.permissions.granted.size(), 107u);
}

TEST(AppContext, PolicyHasTheSixDirectivesInOrder) {
  const std::string policy = context().security_policy;
  // The prefix stops before the port, so only the directive text and the loopback host are pinned.
  EXPECT_TRUE(policy.starts_with(
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
      "font-src 'self'; img-src 'self' data:; connect-src ipc: http://127.0.0.1:"))
      << policy;
  // Five separators and no trailing one mean exactly six directives.
  EXPECT_EQ(std::ranges::count(policy, ';'), 5);
}

TEST(AppContext, UpdaterSettingsNameAFeedAndAMinisignKey) {
  const nlohmann::ordered_json settings = context().plugin_settings;
  ASSERT_EQ(settings.size(), 1u);
  const auto& updater = settings.at("updater");
  ASSERT_EQ(updater.size(), 3u);
  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  std::string endpoint = updater["endpoints"][0];
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_EQ(endpoint.find('{'), std::string::npos);
  EXPECT_EQ(updater.at("windows"), nlohmann::ordered_json({{"installMode", "passive"}}));

  std::string key = updater.at("pubkey");
  // 152 Base64 characters decode to at most 152 / 4 * 3 = 114 bytes, so a buffer the key's length
  // is large enough.
  EXPECT_EQ(key.size(), 152u);
  std::string file(key.size(), '\0');
  std::size_t size = 0;
  // The original padded variant with no ignored characters; a result of 0 means success, and the
  // decoded length lands in size.
  ASSERT_EQ(
      sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), key.data(),
                        key.size(), nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL),
      0);
  file.resize(size);
  // The decoded key is the text of a minisign public key file, whose first line is this comment.
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key ")) << file;
}

std::string read_bytes(const std::filesystem::path& path) { return testing::read_text(path); }

// Reads four bytes little-endian, so bytes 01 00 00 00 give 1; each byte goes through unsigned
// char first so values above 0x7f do not sign-extend.
std::uint32_t le32(const std::string& b, std::size_t at) {
  auto u = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
  };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// The standard eight-byte PNG signature.
bool is_png(std::string_view bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

TEST(PackageIcons, AreThereInTheirFormats) {
  AppContext c = context();
  ASSERT_EQ(c.package_icons.size(), 5u);
  EXPECT_EQ(c.package_icons[0], "icons/32x32.png");
  for (std::string_view icon : c.package_icons) {
    std::string bytes = read_bytes(kAppDir / icon);
    ASSERT_FALSE(bytes.empty()) << icon;
    if (icon.ends_with(".png")) {
      EXPECT_TRUE(is_png(bytes)) << icon;
    } else if (icon.ends_with(".icns")) {
      EXPECT_TRUE(bytes.starts_with("icns")) << icon;
    }
  }
  // The icon group: six PNG images of 32-bit colour, 32, 16, 24, 48, 64, 256.
  std::string ico = read_bytes(kAppDir / "icons/icon.ico");
  // A 6-byte header plus six 16-byte directory entries means at least 102 bytes.
  ASSERT_GE(ico.size(), 6u + 6 * 16);
  // The ICO header as three little-endian 16-bit fields: reserved 0, type 1 for icons, and a count
  // of 6 images.
  EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\6\0", 6));
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    std::size_t entry = 6 + 16 * i;
    // The width byte of each entry; a width of 256 is stored as 0, hence the % 256.
    EXPECT_EQ(static_cast<unsigned char>(ico[entry]), sizes[i] % 256);
    EXPECT_EQ(static_cast<unsigned char>(ico[entry + 6]), 32);  // bits per pixel
    // Each entry keeps the image's byte length at offset 8 and its start in the file at offset 12.
    std::uint32_t offset = le32(ico, entry + 12);
    std::uint32_t length = le32(ico, entry + 8);
    ASSERT_LE(offset + length, ico.size());
    std::string image = ico.substr(offset, length);
    EXPECT_TRUE(is_png(image)) << sizes[i];
    // Byte 25 is the PNG colour type: 8 signature bytes, 4 length, 4 chunk type, 4 width, 4 height
    // and 1 bit depth come first, and colour type 6 means RGBA.
    EXPECT_EQ(image[25], 6) << "RGBA colour type";
  }
}

// The default window icon is the 32-pixel picture, decoded when the program
// was built; ImageMagick decodes the same file independently.
TEST(DefaultWindowIcon, IsThe32PixelPictureInRgba) {
  // The span points at the array itself rather than at a copy.
  EXPECT_EQ(context().default_window_icon.data(), kDefaultWindowIcon);
  // The independent decode needs the external convert tool, so the rest of the test is skipped
  // without it.
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "no ImageMagick";
  // Raw 8-bit RGBA on standard output: 32 * 32 pixels * 4 bytes = 4096.
  std::string command =
      "/usr/bin/convert '" + (kAppDir / "icons/32x32.png").string() + "' -depth 8 rgba:-";
  std::string rgba;
  // If the pipe cannot be opened, rgba stays empty and the size assertion below fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) rgba.append(buffer, n);
    pclose(pipe);
  }
  ASSERT_EQ(rgba.size(), 4096u);
  EXPECT_EQ(rgba, std::string(reinterpret_cast<const char*>(kDefaultWindowIcon), 4096));
}

TEST(ParseSemver, AcceptsSemanticVersionsOnly) {
  struct Case {
    std::string_view text;
    std::uint64_t major, minor, patch;
    std::string_view pre, build;
  };
  // Pre-release and build parts split at '-' and '+', and a hyphen inside the pre-release is
  // allowed, as in "alpha-1".
  constexpr Case valid[] = {
      {"0.1.0", 0, 1, 0, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.2.3-rc.1+build.5", 1, 2, 3, "rc.1", "build.5"},
      {"1.0.0-alpha-1", 1, 0, 0, "alpha-1", ""},
      {"1.0.0+001", 1, 0, 0, "", "001"},
  };
  for (const auto& c : valid) {
    auto v = parse_semver(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->major, c.major);
    EXPECT_EQ(v->minor, c.minor);
    EXPECT_EQ(v->patch, c.patch);
    EXPECT_EQ(v->pre_release, c.pre);
    EXPECT_EQ(v->build, c.build);
  }
  // Rejected: too few or too many parts, a leading zero, an empty or doubled-dot identifier, a "v"
  // prefix, a trailing blank, empty text, and a major above the 64-bit maximum of about 1.8e19.
  for (std::string_view bad : {"1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1..0",
                               "v1.0.0", "1.0.0 ", "", "1.0.0-a..b", "99999999999999999999.0.0"}) {
    EXPECT_EQ(parse_semver(bad).error(), "invalid semantic version `" + std::string(bad) + "`");
  }
}

TEST(ParseUrl, ReadsSchemeHostPortAndPath) {
  auto dev = parse_url("http://localhost:1420/");
  ASSERT_TRUE(dev.has_value());
  EXPECT_EQ(dev->scheme, "http");
  EXPECT_EQ(dev->host, "localhost");
  EXPECT_EQ(dev->port, 1420);
  EXPECT_EQ(dev->path, "/");
  auto feed = parse_url("https://example.org/releases/latest.json");
  ASSERT_TRUE(feed.has_value());
  EXPECT_EQ(feed->port, 443);
  EXPECT_EQ(feed->path, "/releases/latest.json");
  // An address without a path still gets "/".
  EXPECT_EQ(parse_url("http://example.org")->path, "/");
  // Each text fails one rule: no separator, another scheme, empty host, port out of range,
  // non-digit port, user info, or an empty authority.
  for (std::string_view bad : {"localhost:1420", "ftp://host/", "http://:80/", "http://host:99999/",
                               "http://host:x/", "http://user@host/", "http:///"}) {
    EXPECT_EQ(parse_url(bad).error(), "invalid URL `" + std::string(bad) + "`") << bad;
  }
}

}  // namespace
}  // namespace morvane::app
