// The program's start-up, from the sweep to the event loop.
#pragma once

namespace morvane::shell {

// Sweeps old run directories, builds the shell with its plugins (opener,
// dialog, process, updater) and the command handler, builds the application
// context on its own thread, creates the main window and runs the event
// loop. Returns 101, with one line on the error stream, when start-up
// failed; once the loop has run it ends the process itself, at once, with
// 0 when the main window closed or the page's code after process:exit.
// Reads no argument and no environment variable of its own.
int run();

}  // namespace morvane::shell
