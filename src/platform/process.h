// Running a command-line tool and capturing what it prints.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane::platform {

// How much of a tool's output the caller takes, and until when.
struct CaptureLimits {
  // More standard output than this is no answer.
  std::size_t max_output = std::numeric_limits<std::size_t>::max();
  // A tool still writing at this moment is no answer.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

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
// Past `limits` (more output than max_output, or output not ended by the
// deadline) the reading stops, the output read so far is dropped and the
// answer is nothing. The child is not stopped: its pipes are closed, so it
// sees a broken pipe when it writes again.
//
// Blocks the calling thread until the child has ended, and until every
// process holding its output open has ended or a limit was passed. Safe to
// call from several threads at once.
std::optional<std::string> capture_tool_output(std::string_view name,
                                               std::span<const std::string> args,
                                               const CaptureLimits& limits = {});

}  // namespace morvane::platform
