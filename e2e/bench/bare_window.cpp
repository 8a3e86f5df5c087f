// The yardstick of the window benchmark: a bare GTK window with a WebKitGTK
// web view showing a static page, as small as a web view window can be. It
// opens like the program's window (1180 x 820, no frame) and shows one line
// of text at once, so its times to mapped and to painted text are the floor
// the program's own can be set beside.
//   morvane-bare-window [TITLE]   (default "Bare")
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* view = webkit_web_view_new();
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><body style=\"background:#111;color:#eee;"
                            "font:32px sans-serif;padding:80px\"><p>Scanning skills</p></body>",
                            nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
