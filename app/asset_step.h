// The build step that turns a built front-end folder into the asset table:
// every file brotli-compressed and keyed by "/" + its path, the SHA-256 of
// every script file and of every inline script of every page, and a gperf
// perfect hash over the keys. It runs at build time only (the program
// morvane-asset-step); nothing here is linked into the application.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace morvane::app::asset_step {

// One file of the folder as the table stores it.
struct AssetFile {
  std::string key;                       // "/" + path with "/" separators
  std::string compressed;                // the whole brotli stream
  std::vector<std::string> page_hashes;  // of an ".html" file's inline scripts
};

struct AssetSet {
  std::vector<AssetFile> files;            // sorted by key
  std::vector<std::string> global_hashes;  // of every ".js" file, in key order
};

// "'sha256-" + Base64 of the SHA-256 of `bytes` + "'".
std::string script_hash(std::string_view bytes);

// The text of every script element with content, exactly as written between
// the opening and the closing tag (leading and trailing white space kept).
// Tags and attribute values are read as HTML does: names case-insensitively,
// ">" inside quoted values ignored, comments skipped.
std::vector<std::string_view> inline_scripts(std::string_view html);

// Brotli at the highest quality; decompress() undoes it (used by the tests
// and as a check of every file the step writes).
std::string compress(std::string_view bytes);
[[nodiscard]] Result<std::string> decompress(std::string_view stream);

// Walks `folder` (following links to files), in the order of the keys.
// Fails with "read {path}: {error}" or "{folder} is empty".
[[nodiscard]] Result<AssetSet> collect_assets(const std::filesystem::path& folder);

// The gperf input over the keys: each key with the index of its file.
std::string gperf_input(const AssetSet& set, std::string_view index_class);

// The C++ source of the tables, which includes `index_file` (gperf's output
// for gperf_input()) and defines `morvane::app::<function>()` returning the
// EmbeddedAssets of the set.
std::string tables_source(const AssetSet& set, std::string_view function,
                          std::string_view index_class, std::string_view index_file);

// Decodes a PNG file into 8-bit RGBA, rows top to bottom. Fails with
// "read {path}: {error}" or "{path}: not a PNG image of {w}x{h}" when the
// size differs from the one asked for.
[[nodiscard]] Result<std::string> decode_png_rgba(const std::filesystem::path& path, int width,
                                                  int height);

// The C++ source of one constant byte array `morvane::app::<symbol>`, of type
// `const unsigned char[N]` with external linkage.
std::string byte_array_source(std::string_view symbol, std::string_view bytes);

}  // namespace morvane::app::asset_step
