/*
 * Finds the Node entry script an npm codex.cmd launcher runs, and the node.exe to run it with.
 * npm_shim_entry scans the batch text for each quoted folder-relative path right before a "%*";
 * npm_node_entry reads the launcher, joins that path to the launcher's folder, checks the script
 * exists and picks node.exe; codex_node_entry starts from the launcher the program search finds.
 */
#include "launch/codex_entry.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/spawn.h"

namespace morvane {
namespace {

using platform::path_text;

// A batch launcher is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxShimBytes = 64 * 1024;

// The relative path after a folder prefix, if it stays below the folder.
std::optional<std::string> below_folder(std::string_view quoted) {
  for (const std::string_view prefix : {"%dp0%\\", "%~dp0\\"}) {
    if (!quoted.starts_with(prefix)) continue;
    const std::string_view rest = quoted.substr(prefix.size());
    // Refused: an empty rest, any "%" (another variable), any ":" (a drive or stream), and a rest
    // starting with "\".
    if (rest.empty() || rest.find('%') != std::string_view::npos ||
        rest.find(':') != std::string_view::npos || rest.starts_with('\\')) {
      return std::nullopt;
    }
    // Splits on either slash up to and including the end, so every component, a last empty one
    // too, is checked against "..".
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
      if (rest.substr(start, end - start) == "..") return std::nullopt;
      start = end + 1;
    }
    return std::string(rest);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> npm_shim_entry(std::string_view batch_text) {
  std::optional<std::string> entry;
  for (std::size_t at = batch_text.find("%*"); at != std::string_view::npos;
       at = batch_text.find("%*", at + 2)) {
    std::size_t end = at;
    while (end > 0 && (batch_text[end - 1] == ' ' || batch_text[end - 1] == '\t')) --end;
    // Needs at least one blank between the closing quote and "%*", and a quote right before the
    // blanks.
    if (end == at || end == 0 || batch_text[end - 1] != '"') continue;
    const std::size_t close = end - 1;
    if (close == 0) continue;
    // The nearest earlier quote opens the path, so in "…node.exe"  "…cli.js" %* only the second
    // quoted text is taken.
    const std::size_t open = batch_text.rfind('"', close - 1);
    if (open == std::string_view::npos) continue;
    const std::string_view quoted = batch_text.substr(open + 1, close - open - 1);
    if (quoted.find_first_of("\r\n") != std::string_view::npos) continue;
    // The last call is the one that runs; older launchers hold two alike.
    if (auto found = below_folder(quoted)) entry = std::move(found);
  }
  return entry;
}

Result<NodeEntry> npm_node_entry(const std::filesystem::path& shim) {
  const std::string shim_text = path_text(shim);
  const auto text = platform::read_regular_file(shim, kMaxShimBytes);
  if (!text) return fail("read " + shim_text + ": " + text.error());
  const auto relative = npm_shim_entry(*text);
  if (!relative) return fail(shim_text + " names no Node entry script");
  const std::filesystem::path folder = shim.parent_path();
  std::filesystem::path script = folder;
  for (std::size_t start = 0; start <= relative->size();) {
    const std::size_t end = std::min(relative->find_first_of("\\/", start), relative->size());
    // Empty components from doubled or trailing separators are skipped, and each piece is joined
    // as its own component, so the backslashes become the platform's separators.
    if (end > start) script /= platform::path_from_text(relative->substr(start, end - start));
    start = end + 1;
  }
  if (platform::file_kind(script) != platform::FileKind::kRegular) {
    return fail("codex entry script not found: " + path_text(script));
  }
  std::filesystem::path node = folder / "node.exe";
  if (platform::file_kind(node) != platform::FileKind::kRegular) {
    auto found = platform::find_program("node.exe");
    if (!found) return fail("node.exe not found for " + shim_text);
    node = std::move(*found);
  }
  return NodeEntry{std::move(node), std::move(script)};
}

Result<NodeEntry> codex_node_entry() {
  const auto shim = platform::find_program("codex.cmd");
  if (!shim) return fail("codex.cmd not found");
  return npm_node_entry(*shim);
}

}  // namespace morvane
