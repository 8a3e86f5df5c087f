// Answers a request of the application origin from the embedded assets: the
// shell's custom scheme and the test server both serve through here, so the
// page sees the same bytes, types and policy everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/embedded_assets.h"

namespace morvane::app {

struct AssetResponse {
  int status;                // 200, 404 (no key matched) or 500 (corrupt data)
  std::string content_type;  // e.g. "text/html; charset=utf-8"; empty unless 200
  std::string body;          // the decompressed file; empty unless 200
  // The value of the "Content-Security-Policy" header: set for pages (keys
  // ending in ".html") when a policy is configured, absent otherwise.
  std::optional<std::string> content_security_policy;
};

// Serves `request_path`, the path of a request URI (a query or fragment after
// '?' or '#' is ignored):
//   1. undo the percent-encoding (invalid UTF-8 becomes U+FFFD; a malformed
//      escape such as "%zz" stays as written), strip one leading "/", and use
//      "index.html" when nothing is left;
//   2. take the first key that exists of "/" + path, "/" + path + ".html",
//      "/" + path + "/index.html", "/index.html";
//   3. decompress its data (anew on every call) and give the content type of
//      the key's extension (HTML, script, CSS, JSON, PNG, SVG, WOFF2, else
//      plain text);
//   4. for a page, when `policy` is not empty, send page_policy().
// Never throws; allocates only the answer.
AssetResponse serve_asset(const EmbeddedAssets& assets, std::string_view request_path,
                          std::string_view policy);

// The policy of the page stored under `key`: the directives of `policy` with
// the page's script hashes (global ones first) appended to script-src and its
// style hashes to style-src, joined by "; ".
std::string page_policy(const EmbeddedAssets& assets, std::string_view key,
                        std::string_view policy);

// Percent-decoding as step 1 above does it, with the lossy UTF-8 decoding.
std::string percent_decode(std::string_view text);

// The content type served for a key, by its extension.
std::string_view content_type_of(std::string_view key);

}  // namespace morvane::app
