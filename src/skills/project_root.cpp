/*
 * Finds a project root by walking from a working directory up through its parents and testing each
 * one for marker entries. The walk stops without a result at the home directory, at a drive or
 * share root, or when no parent is left. Path texts are compared and classified as plain text
 * through PathShape and the component splitters, so drive letters, shares and both separators are
 * handled on any system. relative_age turns a Unix time into a short age text using fixed unit
 * thresholds.
 */
#include "skills/project_root.h"

#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "profiles/home_dir.h"

namespace morvane {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A path text as what counts for equality: its drive letter (lower-cased),
// whether it starts at a root, and its components without empty and "."
// ones.
struct PathShape {
  // Zero when the text has no drive letter; otherwise the letter, lower-cased.
  char drive = 0;
  bool rooted = false;
  std::vector<std::string_view> components;

  bool operator==(const PathShape&) const = default;
};

PathShape shape_of(std::string_view path) {
  PathShape shape;
  if (path.size() >= 2 && path[1] == ':' && is_ascii_letter(path[0])) {
    shape.drive = ascii_lower(path[0]);
    path.remove_prefix(2);
  }
  // Rootedness is what tells "C:" from "C:\" and "/home/u" from "home/u".
  shape.rooted = !path.empty() && is_separator(path[0]);
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(0, end);
    if (!component.empty() && component != ".") shape.components.push_back(component);
    // After the last component there is nothing left to skip; otherwise one separator is dropped,
    // and runs of separators yield empty components, which the check above discards.
    path.remove_prefix(end == path.size() ? end : end + 1);
  }
  return shape;
}

// The project markers of one directory, tested in this order.
bool holds_marker(const std::filesystem::path& dir) {
  using platform::FileKind;
  // ".mcp.json" counts only as a regular file, ".git" as any kind that exists, and ".claude" only
  // as a directory; the first hit ends the test.
  if (platform::file_kind(dir / ".mcp.json") == FileKind::kRegular) return true;
  if (platform::file_kind(dir / ".git") != FileKind::kMissing) return true;
  return platform::file_kind(dir / ".claude") == FileKind::kDirectory;
}

// Every non-empty component, "." included.
std::vector<std::string_view> components_of(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > 0) parts.push_back(path.substr(0, end));
    path.remove_prefix(end == path.size() ? end : end + 1);
  }
  return parts;
}

// `lower` must already be lower-case ASCII; only `text` is folded.
bool equals_ascii_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool is_drive_or_share_root(std::string_view path) {
  const bool two_separators = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
  // Without a leading pair of separators, a root is a text with no components: "/", "C:", "C:\"
  // and "c:/" qualify, "/home" does not.
  if (!two_separators) return shape_of(path).components.empty();
  std::string_view rest = path.substr(2);
  // "\\?\" and "\\.\" lead to a drive ("C:") or, after "UNC", to a share.
  if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && is_separator(rest[1])) {
    // After "\\?\" or "\\.\" the first component is a drive, which allows one part, or "UNC" in
    // any case followed by server and share, which allows three. "\\?\UNC\srv\share\" has three
    // parts and is a root; "\\?\C:\proj" has two and is not.
    const std::vector<std::string_view> parts = components_of(rest.substr(2));
    const bool unc = !parts.empty() && equals_ascii_ignoring_case(parts[0], "unc");
    return parts.size() <= (unc ? 3 : 1);
  }
  return components_of(rest).size() <= 2;  // the server and the share
}

bool same_path_text(std::string_view a, std::string_view b) { return shape_of(a) == shape_of(b); }

std::optional<std::filesystem::path> find_project_root() {
  const std::optional<std::filesystem::path> cwd = platform::current_dir();
  if (!cwd) return std::nullopt;
  return find_project_root(home_dir(), *cwd);
}

std::optional<std::filesystem::path> find_project_root(const std::filesystem::path& home,
                                                       const std::filesystem::path& cwd) {
  const std::string home_text = platform::path_text(home);
  std::filesystem::path dir = cwd;
  for (;;) {
    // The home check comes before the marker test, so a home directory holding ".claude" is never
    // returned; the root check comes after it, so a marker in a root directory still counts.
    if (same_path_text(platform::path_text(dir), home_text)) return std::nullopt;
    if (holds_marker(dir)) return dir;
    if (is_drive_or_share_root(platform::path_text(dir))) return std::nullopt;
    std::filesystem::path parent = dir.parent_path();
    // A relative path runs out with an empty parent, and a root is its own parent; either one ends
    // the walk.
    if (parent == dir || parent.empty()) return std::nullopt;
    dir = std::move(parent);
  }
}

std::string relative_age(std::uint64_t ts) { return relative_age(ts, platform::now_secs()); }

std::string relative_age(std::uint64_t ts, std::uint64_t now) {
  if (ts == 0) return "—";
  // A time at or after now gives age 0, which falls under "just now".
  const std::uint64_t age = now > ts ? now - ts : 0;
  struct Unit {
    std::uint64_t below;
    std::uint64_t seconds;
    const char* suffix;
  };
  // Each unit applies while the age is below `below` and counts whole multiples of `seconds`. For
  // example, 3599 s gives 59m, 2591999 s gives 4w, and 31535999 s gives 12mo, since a month here
  // is 30 days and a year 365.
  static constexpr Unit kUnits[] = {
      {3600, 60, "m"},        {86400, 3600, "h"},        {604800, 86400, "d"},
      {2592000, 604800, "w"}, {31536000, 2592000, "mo"},
  };
  if (age < 60) return "just now";
  for (const Unit& u : kUnits) {
    if (age < u.below) return std::to_string(age / u.seconds) + u.suffix;
  }
  return std::to_string(age / 31536000) + "y";
}

}  // namespace morvane
