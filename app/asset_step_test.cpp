/*
 * Tests the build-step functions against fixed inputs: script_hash against known digests,
 * inline_scripts against a table of HTML snippets, compress and decompress by round trips,
 * collect_assets over the testdata/site folder, the quoting of keys in the generated sources, and
 * PNG decoding. collect_assets is checked against OpenSSL's hashes and against the files on disk
 * after decompression.
 */
#include "app/asset_step.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/temp_home.h"

namespace morvane::app::asset_step {
namespace {

const std::filesystem::path kSite = std::filesystem::path(MORVANE_APP_SOURCE_DIR) / "testdata/site";

// The hash as OpenSSL computes it, an implementation independent of ours.
std::string openssl_hash(const std::filesystem::path& file) {
  std::string command = "openssl dgst -sha256 -binary '" + file.string() + "' | base64";
  std::string out;
  // If popen fails, out stays empty and the result is "'sha256-'", which matches no real hash, so
  // the comparing test fails instead of passing.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return "'sha256-" + out + "'";
}

TEST(ScriptHash, KnownVectors) {
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(InlineScripts, FindsTheTextOfEveryScriptWithContent) {
  struct Case {
    std::string_view html;
    std::vector<std::string_view> scripts;
  };
  // The cases cover upper-case tags, ">" inside quoted values, an apostrophe in an unquoted value,
  // commented-out scripts, look-alike tags, "<script>" inside a script, a script left open (its
  // text runs to the end) and a tag cut short (no script).
  const Case cases[] = {
      {"<script>\n  go();\n</script>", {"\n  go();\n"}},
      {"<script src=\"/a.js\"></script><script></script>", {}},
      {"<SCRIPT type=\"module\">a()</ScRiPt >", {"a()"}},
      {"<script data-x=\"a>b\" data-y = '>'>b()</script>", {"b()"}},
      {"<script data-x=it's>c()</script>", {"c()"}},
      {"<!-- <script>hidden()</script> --><script>shown()</script>", {"shown()"}},
      {"<scripts>not a script</scripts><noscript>x</noscript>", {}},
      {"<script>let s = '<script>';</script>", {"let s = '<script>';"}},
      {"<script>unterminated()", {"unterminated()"}},
      {"<script", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

TEST(Brotli, RoundTrips) {
  std::string binary;
  // Gives 200000 bytes, each below 251 because of the modulo: a long binary input beside the empty
  // and the short text case.
  for (int i = 0; i < 200000; ++i) binary += static_cast<char>((i * 7919) % 251);
  for (const std::string& bytes : {std::string(), std::string("<!doctype html>"), binary}) {
    std::string stream = compress(bytes);
    auto back = decompress(stream);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
  }
  // 100000 repeated bytes must shrink below 100, which shows the compressor is really compressing
  // rather than just storing.
  EXPECT_LT(compress(std::string(100000, 'a')).size(), 100u);
  EXPECT_EQ(decompress("not brotli at all").error(), "brotli: corrupt stream");
}

TEST(CollectAssets, KeysEveryFileAndHashesScripts) {
  auto set = collect_assets(kSite);
  ASSERT_TRUE(set.has_value()) << set.error();
  std::vector<std::string> keys;
  for (const auto& file : set->files) keys.push_back(file.key);
  // Keys sort bytewise: "/_app" comes before "/a b.txt" because '_' is 0x5F and 'a' is 0x61, a
  // space sorts before 'b', and "/\xC3\xA9.md" comes last because 0xC3 is above all ASCII.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "/_app/chunk.js", "/_app/start.js", "/_app/version.json", "/a b.txt",
                      "/about.html", "/docs/index.html", "/favicon.png", "/fonts/fonts.css",
                      "/fonts/x.woff2", "/index.html", "/logo.svg", "/\xC3\xA9.md"}));

  // Only the two ".js" files give global hashes, in key order; "/fonts/fonts.css" gives none.
  EXPECT_EQ(set->global_hashes, (std::vector<std::string>{openssl_hash(kSite / "_app/chunk.js"),
                                                          openssl_hash(kSite / "_app/start.js")}));

  // The page hashes are those of the inline texts exactly as written.
  testing::TempDir temp;
  // The expected inline texts are written to files so that OpenSSL can hash them, with their
  // surrounding white space kept.
  testing::write_file(temp.path() / "first.js", "\n  window.started = true;\n");
  testing::write_file(temp.path() / "second.js", "import \"/_app/start.js\";");
  // Index 9 is "/index.html" in the key list above; the check on the next line makes a change to
  // the fixture fail clearly.
  const AssetFile& index = set->files[9];
  ASSERT_EQ(index.key, "/index.html");
  EXPECT_EQ(index.page_hashes, (std::vector<std::string>{openssl_hash(temp.path() / "first.js"),
                                                         openssl_hash(temp.path() / "second.js")}));
  // Index 5 is "/docs/index.html" and index 4 is "/about.html", a page with no inline script.
  EXPECT_EQ(set->files[5].page_hashes, std::vector<std::string>{script_hash("docs()")});
  EXPECT_TRUE(set->files[4].page_hashes.empty());

  for (const auto& file : set->files) {
    auto bytes = decompress(file.compressed);
    ASSERT_TRUE(bytes.has_value()) << file.key;
    // substr(1) drops the leading "/" so that the key becomes a path relative to kSite.
    EXPECT_EQ(*bytes, testing::read_text(kSite / file.key.substr(1))) << file.key;
  }
}

TEST(CollectAssets, FailsOnAMissingOrEmptyFolder) {
  testing::TempDir temp;
  EXPECT_EQ(collect_assets(temp.path()).error(), temp.path().string() + " is empty");
  auto missing = collect_assets(temp.path() / "gone");
  ASSERT_FALSE(missing.has_value());
  // Only the prefix is compared, because the error text after "read {path}: " comes from the
  // system.
  EXPECT_TRUE(missing.error().starts_with("read " + (temp.path() / "gone").string() + ": "))
      << missing.error();
}

TEST(GeneratedSource, QuotesKeysSoAnyByteSurvives) {
  AssetSet set;
  set.files.push_back({"/a\"b\\c?d\n\xC3\xA9", compress("x"), {}});
  std::string gperf = gperf_input(set, "Index");
  // Each byte is written as an octal escape: 0x22 gives \042, 0x5C gives \134, 0x3F gives \077,
  // 0x0A gives \012, and 0xC3 0xA9 give \303\251, followed by the file index 0.
  EXPECT_NE(gperf.find("\"/a\\042b\\134c\\077d\\012\\303\\251\", 0\n"), std::string::npos) << gperf;
  std::string tables = tables_source(set, "assets", "Index", "assets_index.inc");
  // The length of 11 counts the nine bytes before the two UTF-8 bytes, which keeps any embedded
  // byte in the view.
  EXPECT_NE(tables.find("std::string_view(\"/a\\042b\\134c\\077d\\012\\303\\251\", 11)"),
            std::string::npos);
  EXPECT_NE(tables.find("EmbeddedAssets assets() noexcept"), std::string::npos);
}

TEST(DecodePng, GivesRgbaRowsOrRefusesAnotherSize) {
  const auto icon = std::filesystem::path(MORVANE_APP_SOURCE_DIR) / "icons/32x32.png";
  auto rgba = decode_png_rgba(icon, 32, 32);
  ASSERT_TRUE(rgba.has_value()) << rgba.error();
  // 32 × 32 pixels × 4 bytes = 4096.
  EXPECT_EQ(rgba->size(), 4096u);
  EXPECT_EQ(decode_png_rgba(icon, 16, 16).error(), icon.string() + ": not a PNG image of 16x16");
  const auto svg = std::filesystem::path(MORVANE_APP_SOURCE_DIR) / "icons/emblem.svg";
  // A file that is not a PNG at all fails with the same message as a size mismatch.
  EXPECT_EQ(decode_png_rgba(svg, 32, 32).error(), svg.string() + ": not a PNG image of 32x32");
}

}  // namespace
}  // namespace morvane::app::asset_step
