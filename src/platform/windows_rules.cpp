/*
 * Pure functions that turn what Windows reports, and what its parsers expect, into decisions and
 * text. They map entry attributes to descend and removal choices, 100 ns ticks since 1601 to Unix
 * times, a PATH value to directories, and arguments to command-line, PowerShell and Windows
 * Terminal forms. They keep no state and call no system API, so any call order works.
 * quote_argument and powershell_native_argument share quoted_argument, and command_line joins
 * quote_argument results. windows_terminal_args escapes both texts with wt_escape before appending
 * the powershell_args list.
 */
#include "platform/windows_rules.h"

#include <algorithm>

namespace morvane::platform::windows {
namespace {

// 1601-01-01 to 1970-01-01 in 100 ns ticks.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// The command-line form of `arg` in quotes: backslashes are literal unless
// a quote follows them, so those before a quote, and those before the
// closing quote, are doubled, and a quote is escaped.
std::string quoted_argument(std::string_view arg) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are counted until the next character shows whether a quote follows. Before a
    // quote, n backslashes become 2n+1 so the parser yields n backslashes and a literal quote;
    // before anything else they stay n. Example: a\"b gives three backslashes, then the quote.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace

// The tag bit counts only when the reparse attribute is set; a tag beside no reparse attribute is
// ignored.
bool is_name_surrogate(EntryAttributes entry) {
  // Bit 29 of a reparse tag marks a name surrogate (IsReparseTagNameSurrogate).
  return (entry.attributes & kAttributeReparsePoint) != 0 && (entry.reparse_tag & 0x20000000) != 0;
}

bool is_real_directory(EntryAttributes entry) {
  return (entry.attributes & kAttributeDirectory) != 0 && !is_name_surrogate(entry);
}

Removal removal_of(EntryAttributes entry) {
  const bool directory = (entry.attributes & kAttributeDirectory) != 0;
  // Any reparse point is removed as itself: a directory one with the
  // directory call, which never enters it.
  if ((entry.attributes & kAttributeReparsePoint) != 0) {
    // Only the attributes decide here, not the tag: a directory carrying a non-surrogate tag is
    // descended by is_real_directory yet removed as kDirectoryLink.
    return directory ? Removal::kDirectoryLink : Removal::kFile;
  }
  return directory ? Removal::kTree : Removal::kFile;
}

FileTime file_time_from_ticks(std::uint64_t ticks) {
  // Signed subtraction, so times before 1970 come out negative.
  const std::int64_t since_1970 = static_cast<std::int64_t>(ticks) - kUnixEpochTicks;
  std::int64_t seconds = since_1970 / kTicksPerSecond;
  std::int64_t rest = since_1970 % kTicksPerSecond;
  // Division truncates towards zero, so a negative remainder borrows one second. Example: one tick
  // before the epoch gives 0 and -1, adjusted to -1 s and 9,999,999 ticks, that is 999,999,900 ns.
  if (rest < 0) {
    seconds -= 1;
    rest += kTicksPerSecond;
  }
  return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

std::int64_t unix_ns_from_ticks(std::uint64_t ticks) {
  return (static_cast<std::int64_t>(ticks) - kUnixEpochTicks) * 100;
}

std::vector<std::wstring> search_path_dirs(std::wstring_view path_value) {
  std::vector<std::wstring> dirs;
  std::size_t start = 0;
  // The <= lets the piece after the last ';', or an empty value, be visited once. A find that
  // returns npos is clamped to the size.
  while (start <= path_value.size()) {
    const std::size_t end = std::min(path_value.find(L';', start), path_value.size());
    std::wstring_view dir = path_value.substr(start, end - start);
    // Only a piece quoted at both ends is unquoted; a quoted empty name becomes empty and is
    // dropped.
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') {
      dir = dir.substr(1, dir.size() - 2);
    }
    if (!dir.empty()) dirs.emplace_back(dir);
    start = end + 1;
  }
  return dirs;
}

std::string quote_argument(std::string_view arg) {
  // An empty argument must be quoted, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(arg);
  }
  return quoted_argument(arg);
}

// Always quoted, even without a blank, so the text PowerShell 5.1 sees holds no white space
// outside quotes.
std::string powershell_native_argument(std::string_view arg) { return quoted_argument(arg); }

std::string command_line(std::string_view program, std::span<const std::string> args) {
  std::string line = quote_argument(program);
  for (const std::string& arg : args) {
    line += ' ';
    line += quote_argument(arg);
  }
  return line;
}

std::optional<std::wstring> lexical_full_path(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const auto letter = [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  };
  // The components from `from` on, empty ones included.
  const auto components = [&](std::size_t from) {
    std::vector<std::wstring_view> parts;
    while (from < path.size()) {
      std::size_t end = from;
      while (end < path.size() && !separator(path[end])) ++end;
      parts.push_back(path.substr(from, end - from));
      from = end + 1;
    }
    return parts;
  };
  std::wstring root;
  std::vector<std::wstring_view> rest;
  // The drive form needs a letter, a colon and a separator; "C:x" and "\x" fall through to
  // nothing.
  if (path.size() >= 3 && letter(path[0]) && path[1] == L':' && separator(path[2])) {
    root = std::wstring(path.substr(0, 2)) + L"\\";
    rest = components(3);
  } else if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
    const std::vector<std::wstring_view> parts = components(2);
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty() || parts[0] == L"?" ||
        parts[0] == L".") {
      return std::nullopt;
    }
    root = L"\\\\" + std::wstring(parts[0]) + L"\\" + std::wstring(parts[1]);
    rest.assign(parts.begin() + 2, parts.end());
  } else {
    return std::nullopt;
  }
  std::vector<std::wstring_view> kept;
  for (const std::wstring_view part : rest) {
    if (part.empty() || part == L".") continue;
    // A ".." with nothing kept pops nothing, so it never climbs above the root: C:\a\..\..\b gives
    // C:\b.
    if (part == L"..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::wstring full = root;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // A drive root already ends in a backslash, so its first component gets no second one; a share
    // root does not end in one.
    if (i > 0 || !full.ends_with(L'\\')) full += L'\\';
    full += kept[i];
  }
  // The path is nonempty here, since both accepted forms need at least two characters.
  if (separator(path.back()) && !full.ends_with(L'\\')) full += L'\\';
  return full;
}

std::wstring extended_length_form(std::wstring_view full_path) {
  const auto starts = [&](std::wstring_view prefix) { return full_path.starts_with(prefix); };
  if (starts(L"\\\\?\\") || starts(L"\\\\.\\") || starts(L"\\??\\")) {
    return std::wstring(full_path);
  }
  if (starts(L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(full_path.substr(2));
  const bool drive = full_path.size() >= 3 && full_path[1] == L':' && full_path[2] == L'\\' &&
                     ((full_path[0] >= L'A' && full_path[0] <= L'Z') ||
                      (full_path[0] >= L'a' && full_path[0] <= L'z'));
  if (drive) return L"\\\\?\\" + std::wstring(full_path);
  return std::wstring(full_path);
}

std::string wt_escape(std::string_view arg) {
  std::string out;
  out.reserve(arg.size());
  for (char c : arg) {
    // Every ';' is escaped whatever precedes it: C:\a\;b becomes C:\a\\;b, which the terminal
    // reads back as C:\a\;b.
    if (c == ';') out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> windows_terminal_args(std::string_view workdir, std::string_view script) {
  std::vector<std::string> args = {"-d", wt_escape(workdir), "--", "powershell"};
  // The script is escaped before joining the PowerShell arguments, because the terminal reads it
  // too.
  for (std::string& arg : powershell_args(wt_escape(script))) args.push_back(std::move(arg));
  return args;
}

std::vector<std::string> powershell_args(std::string_view script) {
  return {"-NoProfile", "-ExecutionPolicy", "Bypass", "-NoExit", "-File", std::string(script)};
}

}  // namespace morvane::platform::windows
