// The Windows platform layer's decisions as pure functions over the numbers
// the system reports, so they are tested on every machine with synthetic
// values (Wine does not list links, so only here can every case be reached).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace morvane::platform::windows {

inline constexpr std::uint32_t kAttributeDirectory = 0x10;      // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
inline constexpr std::uint32_t kTagSymlink = 0xA000000C;        // IO_REPARSE_TAG_SYMLINK
inline constexpr std::uint32_t kTagMountPoint = 0xA0000003;     // junctions and mount points

// What the listing says about one entry: its attributes and, for a reparse
// point, its tag.
struct EntryAttributes {
  std::uint32_t attributes = 0;
  std::uint32_t reparse_tag = 0;
};

// A name surrogate: a reparse point whose tag names another item (symbolic
// links, junctions, mount points). Other reparse points (deduplicated or
// cloud files, for example) are the item itself.
bool is_name_surrogate(EntryAttributes entry);

// A directory to descend into: the directory attribute set and not a name
// surrogate.
bool is_real_directory(EntryAttributes entry);

// How a tree removal treats an item: a real directory is emptied and then
// removed; a directory link or junction is removed as itself with the
// directory call; everything else is deleted as a file.
enum class Removal { kTree, kDirectoryLink, kFile };
Removal removal_of(EntryAttributes entry);

// A last-write time in 100 ns ticks since 1601-01-01 UTC as Unix seconds
// (rounded towards minus infinity) and nanoseconds.
FileTime file_time_from_ticks(std::uint64_t ticks);

// Nanoseconds since 1970 from 100 ns ticks since 1601; negative before 1970.
std::int64_t unix_ns_from_ticks(std::uint64_t ticks);

// The directories of a PATH value in order: split at ';', a directory in
// double quotes unquoted, empty ones left out.
std::vector<std::wstring> search_path_dirs(std::wstring_view path_value);

// One argument as the standard Windows command-line parsing reads it back
// whole: left bare when it holds no blank or quote, else quoted with the
// backslashes before a quote (and before the closing quote) doubled.
std::string quote_argument(std::string_view arg);

// One argument as Windows PowerShell 5.1 must be given it for a native
// program to receive exactly `arg`. 5.1 writes an argument onto the command
// line as it stands (a quote inside is not escaped), wrapping it in quotes
// only when it holds white space outside quotes, and leaves an empty one
// out. So the argument is handed over already in the command-line form,
// always quoted: it then holds no white space outside quotes, and 5.1 passes
// it on untouched for the program's parser to undo.
std::string powershell_native_argument(std::string_view arg);

// The program name and the arguments joined into one command line.
std::string command_line(std::string_view program, std::span<const std::string> args);

// The full form of an absolute path (a drive "C:\…" or a share
// "\\srv\share\…"), made from its text alone: every separator a backslash,
// empty and "." components dropped, ".." taking away the component before it
// but never the root, a trailing separator kept. Unlike the system's own
// full-path step it renames nothing: a name with a final dot or blank
// ("notes.", "trail ") or a device name ("CON", "aux.md") stays as the
// listing gave it. Nothing for every other form (relative, "C:x", "\x").
std::optional<std::wstring> lexical_full_path(std::wstring_view path);

// The extended-length form of a full path (C:\a as \\?\C:\a, a share
// \\srv\x as \\?\UNC\srv\x), which the system takes past 260 characters and
// does not normalise again. A path already in that form, a device path
// (\\.\) and anything that is not a full path are returned as they are.
std::wstring extended_length_form(std::wstring_view full_path);

// One argument as Windows Terminal reads it: it splits its command line into
// commands at every ';' not preceded by a backslash, quoted or not, and then
// reads "\;" as ';'. Escaping every ';' keeps the text whole, a backslash
// before one included.
std::string wt_escape(std::string_view arg);

// The arguments of Windows Terminal for a launch: a new tab in `workdir`
// that runs `script` with PowerShell. Both texts are escaped for it.
std::vector<std::string> windows_terminal_args(std::string_view workdir, std::string_view script);

// The arguments of PowerShell run directly (the fallback), which takes
// every argument as it stands.
std::vector<std::string> powershell_args(std::string_view script);

}  // namespace morvane::platform::windows
