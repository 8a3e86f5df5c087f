// The shell's operations as the page calls them, "<module>:<operation>",
// grouped by module. The core modules (app, window, …) come with the shell;
// plugins (opener, dialog, process, updater) are added by start-up.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "base/result.h"
#include "shell/shell_host.h"

namespace morvane::shell {

// The one answer to a page call: compact JSON text, or the error text the
// page's promise rejects with. Called exactly once, on the window's thread,
// possibly after the operation has returned (a dialog answers when closed).
using Reply = std::function<void(Result<std::string>)>;

struct OperationCall {
  const app::AppContext& context;
  ShellHost& host;
  const nlohmann::json& args;  // always an object
  Reply reply;
};

using Operation = std::function<void(OperationCall call)>;

struct Module {
  std::string name;                                          // "window"
  std::map<std::string, Operation, std::less<>> operations;  // "minimize" → …
  // Added to every page at document start, after the bridge; may be empty.
  std::string_view page_script;
};

// The core modules this shell carries: app and window.
Module app_module();
Module window_module();

// The plugins, in the order start-up adds them.
Module opener_plugin();
Module dialog_plugin();
Module process_plugin();
// The updater reads its feed and key from the context's plugin settings and
// trusts the system's certificates, or only those in `ca_file` when given.
Module updater_plugin();
Module updater_plugin(std::string ca_file);

// Reads an optional key of the arguments object: nothing when absent or
// null, the error text when it holds another type.
[[nodiscard]] Result<std::optional<std::string>> optional_string(const nlohmann::json& args,
                                                                 std::string_view operation,
                                                                 std::string_view key);
[[nodiscard]] Result<std::string> required_string(const nlohmann::json& args,
                                                  std::string_view operation, std::string_view key);

// JSON text of a value, compact, invalid UTF-8 replaced.
std::string to_json_text(const nlohmann::json& value);

}  // namespace morvane::shell
