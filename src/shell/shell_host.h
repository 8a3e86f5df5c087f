// What the shell's operations need from the window and the system, one
// implementation per toolkit (GTK here) and a recording one for the test
// server. Every call comes on the window's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace morvane::shell {

struct Position {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

// Positions and sizes are in physical pixels, as the system reports them.
struct MonitorInfo {
  std::string name;
  Position position;
  Size size;
  Position work_position;  // the part of the monitor that windows may use
  Size work_size;
  double scale_factor = 1.0;
};

struct WindowState {
  std::string title;
  Position inner_position;
  Position outer_position;
  Size inner_size;
  Size outer_size;
  double scale_factor = 1.0;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool focused = false;
  bool decorated = false;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = false;
  bool visible = false;
  bool enabled = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool on_all_workspaces = false;
  bool dark_theme = false;
};

// A native file or folder chooser.
struct FileDialog {
  bool directory = false;  // choose folders instead of files
  bool multiple = false;
  bool save = false;  // a save dialog: one path, which need not exist
  std::optional<std::string> title;
  std::optional<std::string> default_path;
};

// The chosen paths, or nothing when the user cancelled.
using DialogDone = std::function<void(std::optional<std::vector<std::string>>)>;

class ShellHost {
 public:
  virtual ~ShellHost() = default;

  virtual WindowState window_state() = 0;
  // Every monitor, the primary one first; empty when the system names none.
  virtual std::vector<MonitorInfo> monitors() = 0;
  // The index in monitors() of the monitor that shows most of the window.
  virtual std::optional<std::size_t> current_monitor() = 0;
  virtual Position cursor_position() = 0;

  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  // Closing the main window ends the program.
  virtual void close() = 0;
  // Moves the window with the pointer while the primary button stays down.
  virtual void start_dragging() = 0;

  // The outcome of an operation that answers later: called exactly once, on
  // the window's thread.
  using Done = std::function<void(Result<void>)>;
  // Hands `url` to the system's default handler without waiting for it. The
  // caller has checked it.
  virtual void open_url(const std::string& url, Done done) = 0;
  // Shows the folder that holds `path`, with the item selected where the
  // file manager can, without waiting for the file manager.
  virtual void reveal_item(const std::string& path, Done done) = 0;
  // Shows a chooser over the window and calls `done` once, later, on the
  // window's thread.
  virtual void choose(const FileDialog& dialog, DialogDone done) = 0;

  // Sends a message to the page's onMessage listeners; messages arrive in
  // the order sent. `json_text` is one JSON value.
  virtual void post_message(const std::string& json_text) = 0;

  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Starts a new process of this program, then ends this one with 0.
  [[nodiscard]] virtual Result<void> restart() = 0;
};

}  // namespace morvane::shell
