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

// The PowerShell script without its last line: stop at the first error,
// enter `workdir`, show `notice` when there is one, splat `args` onto `exe`,
// then show a non-zero exit status, and pause for Enter with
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
