// The window shell as start-up drives it: a builder that collects the
// plugins and the command handler, the application it builds from the
// context, and the event loop. One implementation per toolkit.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/app_context.h"
#include "base/result.h"
#include "shell/module.h"
#include "shell/router.h"

namespace morvane::shell {

// The address the page is served under. Registered as a secure scheme, so
// the page is a secure context.
inline constexpr std::string_view kAppOrigin = "morvane://localhost";

class Application {
 public:
  virtual ~Application() = default;
  // Runs the event loop until the main window closes (0) or the page asks
  // the process to exit (its code), and returns that exit code.
  virtual int run() = 0;
};

class Builder {
 public:
  // Plugins answer in the order they were added, after the core modules.
  Builder& plugin(Module plugin);
  Builder& command_handler(CommandHandler handler);

  // Creates the main window as the context describes it, serves the
  // embedded assets under kAppOrigin and connects the page to the modules
  // and the handler. The error says why the shell could not start (no
  // display, say).
  [[nodiscard]] Result<std::unique_ptr<Application>> build(app::AppContext context) &&;

 private:
  std::vector<Module> plugins_;
  CommandHandler handler_ = nullptr;
};

// Runs `task` on the window's thread, after what is queued there. The one way
// for another thread (the updater's download, say) to reach the window; safe
// from any thread once the application is built.
void dispatch(std::function<void()> task);

}  // namespace morvane::shell
