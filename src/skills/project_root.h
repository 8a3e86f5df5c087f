// Where the current project is, and the short age text shown for a skill's
// newest change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// The project the program was started in: the nearest directory, from the
// working directory upwards, that holds a regular ".mcp.json", a ".git" in any
// form, or a ".claude" directory (links followed). The home directory is never
// a project root and the search stops there. Nothing when no marker is found,
// or when the working directory cannot be told. Never fails.
std::optional<std::filesystem::path> find_project_root();

// The same search from the given directories, for callers that know them.
std::optional<std::filesystem::path> find_project_root(const std::filesystem::path& home,
                                                       const std::filesystem::path& cwd);

// True when the two path texts name the same path component by component:
// "/" and "\" both separate, repeated and trailing separators and "."
// components do not count, and a drive letter ("C:") is compared without
// regard to case. Every other difference, letter case included, counts.
bool same_path_text(std::string_view a, std::string_view b);

// True when the path text is nothing but a root, where the project-root
// search tests its last directory: "/", a drive ("C:", "C:\"), a share
// ("\\srv\share", the server alone included), or the same in the
// extended-length forms ("\\?\C:\", "\\?\UNC\srv\share"). Either separator
// counts, and so do trailing ones. A share is its own root: the search never
// walks on to the server or to the current drive's root.
bool is_drive_or_share_root(std::string_view path);

// The age of Unix time `ts` against the clock: "just now", "5m", "3h", "2d",
// "1w", "4mo", "2y"; "—" for 0. A time in the future is "just now".
std::string relative_age(std::uint64_t ts);

// The same text for a known current time `now` (whole Unix seconds).
std::string relative_age(std::uint64_t ts, std::uint64_t now);

}  // namespace morvane
