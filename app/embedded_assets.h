// The front end compiled into the program: every file of the built page,
// brotli-compressed and found by its key, with the script hashes that the
// page's security policy allows.
//
// The tables are generated at build time (asset_step.cpp) and are constant
// data of the program; EmbeddedAssets is a small handle onto them. It may be
// copied freely and read from any thread at once; lookups take no lock and
// allocate nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace morvane::app {

enum class HashKind { kScript, kStyle };

// A source for the policy: "'sha256-" + 44 characters of Base64 + "'", the
// single quotes included.
struct ScriptHash {
  HashKind kind;
  std::string_view text;
};

// One file of the front end. `key` is its path below the front-end folder
// with "/" separators and one leading "/" ("/index.html", "/fonts/fonts.css");
// `data` is the whole brotli stream of its content; `page_hashes` are the
// hashes of the inline scripts of an ".html" file (empty for other files).
struct AssetEntry {
  std::string_view key;
  std::span<const unsigned char> data;
  std::span<const ScriptHash> page_hashes;
};

// The generated lookup: a perfect hash of the key leads to one entry, which
// is returned only when its key has the same length and bytes; nullptr
// otherwise. One hash and one comparison, whatever the number of entries.
using AssetLookup = const AssetEntry* (*)(std::string_view key) noexcept;

class EmbeddedAssets {
 public:
  EmbeddedAssets(std::span<const AssetEntry> entries, std::span<const ScriptHash> global_hashes,
                 AssetLookup lookup) noexcept
      : entries_(entries), global_hashes_(global_hashes), lookup_(lookup) {}

  // The entry stored under exactly this key (byte for byte), or nullptr.
  const AssetEntry* find(std::string_view key) const noexcept { return lookup_(key); }

  // Every entry, in the order the index gives.
  std::span<const AssetEntry> entries() const noexcept { return entries_; }

  // The hash of every ".js" file, in the order the build walked the folder.
  std::span<const ScriptHash> global_hashes() const noexcept { return global_hashes_; }

  // The hashes a page may run: the global hashes followed by the page's own.
  // Empty when `key` names no entry.
  std::vector<ScriptHash> page_hashes(std::string_view key) const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const ScriptHash> global_hashes_;
  AssetLookup lookup_;
};

// The front end of this build (ui/build, or the built-in placeholder page when
// the build has no front end). Start-up hands it to build_context().
EmbeddedAssets embedded_assets() noexcept;

}  // namespace morvane::app
