/*
 * Joins the global script hashes and one entry's own into a new vector, globals first; an unknown
 * key gives an empty vector.
 */
#include "app/embedded_assets.h"

namespace morvane::app {

std::vector<ScriptHash> EmbeddedAssets::page_hashes(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return {};
  std::vector<ScriptHash> hashes(global_hashes_.begin(), global_hashes_.end());
  hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
  return hashes;
}

}  // namespace morvane::app
