// The portable half of the IPC bridge: one page message in, one answer out.
//
// Every message is checked before anything runs: the window's page must be
// on the application origin and the window labelled "main". A
// "<module>:<operation>" name must then pass the window's permission tables
// and is run by the module that carries it; any other name goes to the
// program's command handler, and a name no command has answers
// "Command {name} not found".
//
// What keeps anyone else off the bridge is that nothing but the program's
// own code runs in any frame of the window, not a check of the sending
// frame. The web view's script message handler is reachable from every
// frame of the page and does not say which one sent a message, and a frame
// on the page's own origin could call the top frame's bridge through
// window.parent anyway. So:
//   - the page's security policy lets only the program's own scripts run
//     (script-src 'self' and the hashes of its inline scripts) and loads
//     frames only from its own origin (default-src 'self');
//   - no frame may navigate off the application origin (may_navigate), and
//     new windows are refused;
//   - the bridge script goes into the top frame only, so a frame of the
//     program's own markup has no window.__MORVANE__.
// The page address checked here is the top frame's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "lib/dispatch_command.h"
#include "shell/module.h"
#include "shell/shell_host.h"

namespace morvane::shell {

// The largest page message the router reads. The page's biggest message is a
// save of one loadout, a few kilobytes; a larger one is refused before it is
// parsed, so no message can hold the window's thread for long.
inline constexpr std::size_t MAX_PAGE_MESSAGE_BYTES = std::size_t{4} << 20;

using CommandHandler = bool (*)(std::string_view name, const Payload& payload,
                                const Responder& respond);

// Starts one of the program's commands and answers through `reply` exactly
// once, on the window's thread, now or later. Returns false, answering
// nothing, when `name` is no command. The window's is CommandWorkers.
using CommandRunner = std::function<bool(std::string_view name, Payload payload, Reply reply)>;

// Where a message comes from, as the web view reports it: the window, not
// the frame (see above).
struct CallSource {
  std::string_view window_label;  // the label of the window that sent it
  std::string_view page_uri;      // the current address of its top frame
};

// True when `uri` lies on `origin` ("morvane://localhost"): the origin
// itself, or followed by "/", "?" or "#".
bool is_on_origin(std::string_view uri, std::string_view origin);

// Whether a frame of the window may navigate to `uri`: only addresses on
// `origin`, and "about:blank" (a new frame's first document, which takes
// its creator's origin). Everything else (web, file, data and blob
// addresses, other schemes) is refused; web, mail and tel links meant for
// the outside go through the opener instead.
bool may_navigate(std::string_view uri, std::string_view origin);

class Router {
 public:
  // `context` and `host` must outlive the router.
  Router(const app::AppContext& context, ShellHost& host, std::string app_origin,
         CommandRunner commands, std::vector<Module> modules);

  // Answers one message, the JSON text {"cmd": name, "args": {...}} (or
  // "bytes": [...] instead of "args" for a raw payload), through `reply`
  // exactly once. Runs on the window's thread; a program command is handed
  // to the runner and answers when it is done. A message past
  // MAX_PAGE_MESSAGE_BYTES answers "invalid IPC message: larger than 4 MiB".
  void route(std::string_view message, const CallSource& source, Reply reply) const;

  // The page scripts of the modules, in the order they were added.
  std::vector<std::string_view> page_scripts() const;

 private:
  void run_operation(std::string_view name, const nlohmann::json& args, Reply reply) const;

  const app::AppContext& context_;
  ShellHost& host_;
  std::string app_origin_;
  CommandRunner commands_;
  std::vector<Module> modules_;
};

// The text the bridge receives for an answer: {"ok": value} or
// {"err": "text"}, so the page can tell a string answer from an error.
std::string reply_envelope(const Result<std::string>& answer);

}  // namespace morvane::shell
