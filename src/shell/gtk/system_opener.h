// The system opener: hands addresses and files to the desktop's default
// handlers over GIO and the session bus. Needs no window. Call on the GTK
// main thread (the thread that runs the default main context); `done` is
// called exactly once, later, on that thread. Nothing here waits.
#pragma once

#include <string>

#include "shell/shell_host.h"

namespace morvane::shell::gtk {

// Opens `uri` in its default handler. An error reads "{what}: {GIO's text}".
void open_default(const std::string& uri, const std::string& what, ShellHost::Done done);

// Asks the file manager (org.freedesktop.FileManager1 on the session bus) to
// show `path` selected; where no file manager answers, opens the folder that
// holds it instead. An error reads "reveal {path}: {GIO's text}".
void reveal_in_file_manager(const std::string& path, ShellHost::Done done);

}  // namespace morvane::shell::gtk
