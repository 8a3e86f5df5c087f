// Running a command-line tool and capturing what it prints.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane::platform {

// Runs the command-line tool `name` with `args`, each element passed as one
// argument and never seen by a shell, and returns the raw bytes it wrote to
// its standard output once it has ended, whatever its exit status.
//
// The tool is found the way the system's command line finds it: on Windows
// the command interpreter runs it (`cmd /C name args…`, with no console
// window), elsewhere it is started directly from the directories of PATH.
// The child inherits the working directory and the whole environment; its
// standard input is the null device, so it reads end of input at once. Its
// standard output and standard error are read to their end together, so a
// child that writes much to either never stalls; the standard error is
// discarded.
//
// Nothing when the tool cannot be started (here: not found on PATH, or not
// executable; on Windows a missing tool is the interpreter's complaint on
// standard error and so an empty output), when its output cannot be read or
// when waiting for it fails. The child is always waited for once it has
// been started, so it never stays behind as a zombie.
//
// Blocks the calling thread until the child and every process holding its
// output open have ended. Safe to call from several threads at once.
std::optional<std::string> capture_tool_output(std::string_view name,
                                               std::span<const std::string> args);

}  // namespace morvane::platform
