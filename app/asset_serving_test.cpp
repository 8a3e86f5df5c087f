/*
 * Tests serving against tables built from testdata/site and against one-entry tables built by
 * hand. It covers exact key lookup, the fallback order, the 404 and 500 answers, content types,
 * page policies with their hashes and percent-decoding. On the program's own front end it checks
 * that every entry serves and that the page policy lists every hash.
 */
#include "app/asset_serving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/app_context.h"
#include "testing/temp_home.h"

namespace morvane::app {

// The tables made from testdata/site by the same build step as the program's.
EmbeddedAssets test_site_assets() noexcept;

namespace {

// The source files the test tables were built from, used to compare served bodies byte for byte.
const std::filesystem::path kSite = std::filesystem::path(MORVANE_APP_SOURCE_DIR) / "testdata/site";
constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self'; style-src 'self'";

TEST(AssetLookup, FindsEveryKeyAndOnlyExactKeys) {
  EmbeddedAssets assets = test_site_assets();
  // The test site holds twelve files.
  ASSERT_EQ(assets.entries().size(), 12u);
  for (const AssetEntry& entry : assets.entries()) {
    EXPECT_EQ(assets.find(entry.key), &entry) << entry.key;
    std::string key(entry.key);
    std::string upper = key;
    std::ranges::transform(upper, upper.begin(), [](char c) { return std::toupper(c); });
    // Near misses that must not match: upper case, one extra character, the last character
    // dropped, a trailing NUL, and a changed first character.
    for (const std::string& near :
         {upper, key + "x", key.substr(0, key.size() - 1), key + '\0', "x" + key.substr(1)}) {
      EXPECT_EQ(assets.find(near), nullptr) << near;
    }
  }
  EXPECT_EQ(assets.find(""), nullptr);
  EXPECT_EQ(assets.find("/"), nullptr);
}

TEST(ServeAsset, FindsTheFirstKeyThatExists) {
  struct Case {
    std::string_view path;
    std::string_view file;  // below testdata/site
  };
  // "/fonts/FONTS.CSS" falls back to the page because keys match case-sensitively, and "/%E9.md"
  // does so because the lone byte becomes U+FFFD.
  constexpr Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/about", "about.html"},
      {"/docs", "docs/index.html"},
      {"/docs/index", "docs/index.html"},
      {"/skills/some-route", "index.html"},
      {"/fonts/FONTS.CSS", "index.html"},
      {"/fonts/fonts.css", "fonts/fonts.css"},
      {"/_app/start.js?v=2#top", "_app/start.js"},
      {"/a%20b.txt", "a b.txt"},
      {"/%C3%A9.md", "\xC3\xA9.md"},
      {"/%c3%a9.md", "\xC3\xA9.md"},
      {"/%E9.md", "index.html"},  // U+FFFD ".md" names no file
      {"//fonts/fonts.css", "index.html"},
  };
  EmbeddedAssets assets = test_site_assets();
  for (const auto& c : cases) {
    AssetResponse response = serve_asset(assets, c.path, kPolicy);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.body, testing::read_text(kSite / c.file)) << c.path;
  }
}

TEST(ServeAsset, AnswersNotFoundWithoutAPage) {
  // One entry with no data; the lookup finds only "/app.js", so "/" finds neither a key nor
  // "/index.html".
  static constexpr AssetEntry kEntries[] = {{"/app.js", {}, {}}};
  EmbeddedAssets assets(kEntries, {}, [](std::string_view key) noexcept -> const AssetEntry* {
    return key == kEntries[0].key ? &kEntries[0] : nullptr;
  });
  AssetResponse response = serve_asset(assets, "/", kPolicy);
  EXPECT_EQ(response.status, 404);
  EXPECT_TRUE(response.body.empty());
  // Empty data is no valid brotli stream, so the entry is found but answers 500.
  EXPECT_EQ(serve_asset(assets, "/app.js", kPolicy).status, 500);  // no brotli stream at all
}

TEST(ServeAsset, GivesTheContentTypeOfTheKey) {
  struct Case {
    std::string_view path, type;
  };
  constexpr Case cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/_app/start.js", "text/javascript; charset=utf-8"},
      {"/fonts/fonts.css", "text/css; charset=utf-8"},
      {"/_app/version.json", "application/json"},
      {"/favicon.png", "image/png"},
      {"/logo.svg", "image/svg+xml"},
      {"/fonts/x.woff2", "font/woff2"},
      {"/a%20b.txt", "text/plain; charset=utf-8"},
      {"/%C3%A9.md", "text/plain; charset=utf-8"},
  };
  EmbeddedAssets assets = test_site_assets();
  for (const auto& c : cases)
    EXPECT_EQ(serve_asset(assets, c.path, kPolicy).content_type, c.type) << c.path;
}

TEST(ServeAsset, SendsThePolicyWithThePageHashesOnPagesOnly) {
  EmbeddedAssets assets = test_site_assets();
  ASSERT_EQ(assets.global_hashes().size(), 2u);
  std::string script_src = "script-src 'self'";
  for (const ScriptHash& hash : assets.page_hashes("/index.html")) {
    script_src += " " + std::string(hash.text);
  }
  AssetResponse page = serve_asset(assets, "/", kPolicy);
  // script-src gains the page hashes in the order page_hashes gives, and style-src stays as it was
  // because the page has no style hashes.
  EXPECT_EQ(page.content_security_policy,
            "default-src 'self'; " + script_src + "; style-src 'self'");
  // The page's list includes the global hashes: two script files plus two inline scripts.
  EXPECT_EQ(assets.page_hashes("/index.html").size(), 4u);  // two files, two inline scripts

  std::optional<std::string> about = serve_asset(assets, "/about", kPolicy).content_security_policy;
  ASSERT_TRUE(about.has_value());
  // Another page's policy also carries the global hashes.
  EXPECT_NE(about->find(std::string(assets.global_hashes()[1].text)), std::string::npos);

  // No header for a non-HTML key, and none for a page when the policy is empty.
  EXPECT_EQ(serve_asset(assets, "/fonts/fonts.css", kPolicy).content_security_policy, std::nullopt);
  EXPECT_EQ(serve_asset(assets, "/", "").content_security_policy, std::nullopt);
}

TEST(PagePolicy, AppendsStyleHashesToStyleSrcAndKeepsOtherDirectives) {
  static constexpr ScriptHash kHashes[] = {{HashKind::kScript, "'sha256-s'"},
                                           {HashKind::kStyle, "'sha256-t'"}};
  static constexpr AssetEntry kEntries[] = {{"/index.html", {}, kHashes}};
  EmbeddedAssets assets(kEntries, {}, [](std::string_view key) noexcept -> const AssetEntry* {
    return key == kEntries[0].key ? &kEntries[0] : nullptr;
  });
  // Blanks around directives are trimmed, the empty piece is dropped, the order is kept and the
  // pieces are joined by "; ".
  EXPECT_EQ(
      page_policy(assets, "/index.html", " img-src data: ;style-src 'self';; script-src 'self'"),
      "img-src data:; style-src 'self' 'sha256-t'; script-src 'self' 'sha256-s'");
}

TEST(PercentDecode, UndoesEscapesAndRepairsUtf8) {
  struct Case {
    std::string_view in, out;
  };
  constexpr Case cases[] = {
      {"/plain", "/plain"}, {"%41%62", "Ab"},
      {"%2", "%2"},         {"%zz", "%zz"},
      {"%%41", "%A"},       {"%ff", "\xEF\xBF\xBD"},
      {"a%2Fb", "a/b"},     {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%", "%"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

// The program's own front end: every file unpacks, and the page's policy
// lets exactly its script files and its inline scripts run.
TEST(ShippedAssets, EveryEntryServesAndThePageAllowsEveryHash) {
  auto context = build_context(embedded_assets());
  ASSERT_TRUE(context.has_value());
  const EmbeddedAssets& assets = context->assets;
  std::size_t scripts = 0;
  for (const AssetEntry& entry : assets.entries()) {
    EXPECT_EQ(assets.find(entry.key), &entry);
    // Each entry requested by its own key answers 200, so every stored stream decompresses.
    EXPECT_EQ(serve_asset(assets, entry.key, context->security_policy).status, 200) << entry.key;
    scripts += entry.key.ends_with(".js");
  }
  // Exactly one global hash per script file.
  EXPECT_EQ(assets.global_hashes().size(), scripts);

  AssetResponse page = serve_asset(assets, "/index.html", context->security_policy);
  ASSERT_EQ(page.status, 200);
  ASSERT_TRUE(page.content_security_policy.has_value());
  const AssetEntry* index = assets.find("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_GE(index->page_hashes.size(), 1u);  // the inline start-up script
  std::string expected = "script-src 'self'";
  for (const ScriptHash& hash : assets.page_hashes("/index.html")) {
    // A 32-byte digest is 44 Base64 characters; the 8 characters of "'sha256-" and a closing quote
    // make 53.
    EXPECT_EQ(hash.text.size(), 53u);  // 'sha256- + 44 Base64 characters + '
    expected += " " + std::string(hash.text);
  }
  // The ';' after the list proves that script-src ends right after the listed hashes.
  EXPECT_NE(page.content_security_policy->find(expected + ";"), std::string::npos)
      << *page.content_security_policy;
}

}  // namespace
}  // namespace morvane::app
