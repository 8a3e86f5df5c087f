#include "shell/run.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/app_context.h"
#include "launch/sweep.h"
#include "lib/dispatch_command.h"
#include "shell/application.h"
#include "shell/context_thread.h"
#include "shell/gtk/painting.h"
#include "shell/updater/updater.h"

namespace morvane::shell {

int run() {
  // First, while this is the only thread: it may set the environment.
  gtk::choose_painting();
  // Before any window exists; their failures are their own business.
  sweep_launch_runs();
  updater::sweep_abandoned_downloads(updater::current_executable());

  Builder builder;
  builder.plugin(opener_plugin())
      .plugin(dialog_plugin())
      .plugin(process_plugin())
      .plugin(updater_plugin());
  builder.command_handler(&dispatch_command);

  bool context_failed = false;
  auto context = build_context_on_thread(
      [&context_failed] {
        auto built = app::build_context(app::embedded_assets());
        if (!built) {
          // The thread's own report comes first, start-up's line after it.
          std::cerr << built.error() << "\n";
          context_failed = true;
        }
        return built;
      },
      app::CONTEXT_STACK_BYTES);
  if (!context) {
    std::cerr << (context_failed ? "the generated application context failed during its creation"
                                 : context.error())
              << "\n";
    return 101;
  }

  auto application = std::move(builder).build(std::move(*context));
  if (!application) {
    std::cerr << "error while running the application: " << application.error() << "\n";
    return 101;
  }
  const int code = (*application)->run();
  // Ended here, without destructors or exit handlers: a command may still be
  // running on a worker (waiting for a slow `claude`), and nothing waits for
  // it or runs under it while the process is taken down. A profile write cut
  // short leaves the old file whole, since the file is replaced by rename;
  // an update package still downloading, or downloaded and not installed,
  // is removed here, since no destructor runs.
  updater::remove_unfinished_downloads();
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace morvane::shell
