// The launcher script of a run: it enters the working directory, runs the
// agent with exactly its argument list, waits for Enter when a prompt was
// given, and removes the run directory. Two languages: PowerShell
// (launcher.ps1, Windows) and POSIX sh (launcher.sh, everywhere else). Each
// quotes every text as one literal word, so nothing a loadout holds can make
// the script do anything but run the agent with those texts. Pure functions;
// lines end in a line feed alone.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace morvane {

// A PowerShell single-quoted string: each single quote doubled, including
// the typographic ones (U+2018 to U+201B) that PowerShell also ends such a
// string at. Every other character stays as it is.
std::string ps_quote(std::string_view text);

// A PowerShell expression whose value is `text`: its single-quoted string,
// or, when the text holds carriage returns, single-quoted pieces joined by
// "`r" in parentheses, so the script itself never holds one. A NUL, which
// no program argument can hold, is left out.
std::string ps_literal(std::string_view text);

// How the script writes one argument of the agent: the expression whose
// value Windows PowerShell 5.1 hands the program as exactly `arg` (see
// powershell_native_argument).
std::string ps_argument(std::string_view arg);

// The byte-order mark that starts launcher.ps1: without it Windows
// PowerShell 5.1 reads the script in the ANSI code page, and a path beyond
// ASCII no longer names its directory.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The PowerShell script without its last line, as the file's bytes: the
// byte-order mark, then stop at the first error, enter `workdir`, show
// `notice` when there is one, splat `args` (each written by ps_argument) onto
// `exe`, then show a non-zero exit status, and pause for Enter with
// `wait_for_enter` or after a non-zero status, so no window closes on an
// agent that failed before its message could be read.
std::string build_launch_script(std::string_view exe, std::span<const std::string> args,
                                std::string_view workdir, bool wait_for_enter,
                                std::string_view notice = {});

// The PowerShell script's last line: remove the run directory, silently.
std::string ps_removal_line(std::string_view run_dir);

// A POSIX sh single-quoted word: a single quote is written '\''. A NUL byte,
// which no program argument can hold, is left out.
std::string sh_quote(std::string_view text);

// The sh script without its last line: enter `workdir` or stop, stop when
// `exe` is not found, show `notice` when there is one, run `exe` with
// `args`, show a non-zero exit status, and wait for Enter with
// `wait_for_enter` or after a non-zero status. A stop waits for Enter too, so
// the message stays readable before the terminal closes; it ends the script
// before the removal. An agent that fails still leads to the removal.
std::string build_sh_launch_script(std::string_view exe, std::span<const std::string> args,
                                   std::string_view workdir, bool wait_for_enter,
                                   std::string_view notice = {});

// The sh script's last line: remove the run directory; rm never follows a
// link it meets.
std::string sh_removal_line(std::string_view run_dir);

}  // namespace morvane
