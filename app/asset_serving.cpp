/*
 * Answers requests from the embedded assets. serve_asset cuts off any query or fragment, and
 * percent_decode turns escapes into bytes and repairs invalid UTF-8. find_first picks the entry by
 * a fixed fallback order, brotli decoding yields the body, and content_type_of names its type.
 * page_policy extends the configured policy with the page's hashes. Nothing is kept between calls;
 * each call works only from the EmbeddedAssets passed in.
 */
#include "app/asset_serving.h"

#include "app/brotli_stream.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane::app {
namespace {

// Returns -1 for any non-hex character, which makes percent_decode keep the '%' as written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For "docs" this tries "/docs", "/docs.html" and then "/docs/index.html"; unknown routes fall
// back to "/index.html", and the result is null only when that page is missing too.
const AssetEntry* find_first(const EmbeddedAssets& assets, const std::string& path) {
  for (const std::string& key : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (const AssetEntry* entry = assets.find(key)) return entry;
  }
  return assets.find("/index.html");
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the '%', so a trailing "%" or "%2" is kept; in "%%41"
    // the first '%' is kept and "%41" becomes 'A'.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For example "%C3" gives 12 * 16 + 3 = 195.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // The raw bytes need not be valid UTF-8; a lone "%ff" comes back as U+FFFD.
  return text::decode_lossy(bytes);
}

std::string_view content_type_of(std::string_view key) {
  struct Kind {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Kind kKinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
  };
  // The first suffix that matches wins; the comparison is case-sensitive, so ".PNG" is served as
  // plain text.
  for (const auto& kind : kKinds) {
    if (key.ends_with(kind.extension)) return kind.type;
  }
  return "text/plain; charset=utf-8";
}

std::string page_policy(const EmbeddedAssets& assets, std::string_view key,
                        std::string_view policy) {
  std::vector<ScriptHash> hashes = assets.page_hashes(key);
  std::string out;
  std::size_t start = 0;
  // Using <= lets the piece after the last ';' be handled; a trailing ';' yields an empty piece,
  // which is skipped.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string directive(text::trim(policy.substr(start, end - start)));
    start = end + 1;
    if (directive.empty()) continue;
    // The directive's name is the text up to its first space, or the whole directive when it has
    // none.
    std::string name = directive.substr(0, directive.find(' '));
    for (const ScriptHash& hash : hashes) {
      bool script = hash.kind == HashKind::kScript;
      // Script hashes go onto each script-src directive and style hashes onto each style-src;
      // other directives pass through unchanged.
      if (name == (script ? "script-src" : "style-src")) {
        directive += ' ';
        directive += hash.text;
      }
    }
    // Because empty pieces were skipped, input such as ";;" leaves no doubled separators in the
    // output.
    if (!out.empty()) out += "; ";
    out += directive;
  }
  return out;
}

AssetResponse serve_asset(const EmbeddedAssets& assets, std::string_view request_path,
                          std::string_view policy) {
  // The cut happens before decoding, so an escaped "%3F" stays part of the file name.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::string path = percent_decode(request_path);
  // Only one leading slash is removed, so "//fonts/fonts.css" looks for keys starting with "//"
  // and falls back to the page.
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  const AssetEntry* entry = find_first(assets, path);
  if (!entry) return {404, "", "", std::nullopt};
  // Data is decompressed anew on each call; a stream that does not decode gives 500 with an empty
  // body.
  std::optional<std::string> body = brotli_decode(entry->data);
  if (!body) return {500, "", "", std::nullopt};

  AssetResponse response{200, std::string(content_type_of(entry->key)), std::move(*body),
                         std::nullopt};
  // The policy follows the matched entry's key, so a route that falls back to the page gets the
  // page's policy.
  if (entry->key.ends_with(".html") && !policy.empty()) {
    response.content_security_policy = page_policy(assets, entry->key, policy);
  }
  return response;
}

}  // namespace morvane::app
