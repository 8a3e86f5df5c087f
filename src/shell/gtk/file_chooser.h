// The system's file chooser for the dialog plugin. GTK main thread only.
#pragma once

#include <gtk/gtk.h>

#include "shell/shell_host.h"

namespace morvane::shell::gtk {

// Shows the chooser modal over `parent` and returns at once; `done` gets the
// chosen paths, or nothing when the user cancels, exactly once, later, on
// the GTK main thread.
void choose_files(GtkWindow* parent, const FileDialog& dialog, DialogDone done);

}  // namespace morvane::shell::gtk
