/*
 * Opens GTK's native file chooser for an open, folder or save request and delivers the chosen
 * paths later. choose_files configures and shows the dialog, passing ownership of the callback
 * through the response signal's data pointer. on_response takes it back, collects the filenames on
 * accept, releases the chooser and calls the callback. Any response other than accept yields an
 * empty optional.
 */
#include "shell/gtk/file_chooser.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/glib_ptr.h"

namespace morvane::shell::gtk {
namespace {

// The chooser answers once; it and the pending answer go with it.
void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  // Reclaiming ownership first means the callback is freed when this handler returns, whatever the
  // response.
  const std::unique_ptr<DialogDone> done = take_back<DialogDone>(data);
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    paths.emplace();
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    for (GSList* n = names; n; n = n->next) paths->emplace_back(static_cast<char*>(n->data));
    g_slist_free_full(names, g_free);
  }
  // Drops the reference returned by gtk_file_chooser_native_new, after the filenames have been
  // read from it.
  g_object_unref(native);
  (*done)(std::move(paths));
}

}  // namespace

void choose_files(GtkWindow* parent, const FileDialog& dialog, DialogDone done) {
  // Save wins over directory when both flags are set: with save and directory both true, this
  // gives a save dialog titled Save File.
  const GtkFileChooserAction action = dialog.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = dialog.title.value_or(dialog.save        ? "Save File"
                                                  : dialog.directory ? "Open Folder"
                                                                     : "Open File");
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(as_chooser, dialog.multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  if (dialog.default_path) {
    // An existing directory becomes the starting folder. Any other path, including one that does
    // not exist yet, is preselected as the file name.
    if (g_file_test(dialog.default_path->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(as_chooser, dialog.default_path->c_str());
    } else {
      gtk_file_chooser_set_filename(as_chooser, dialog.default_path->c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(&on_response),
                   hand_off(std::make_unique<DialogDone>(std::move(done))));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace morvane::shell::gtk
