// The application module: what the page may read about the program.
#include "shell/module.h"

namespace morvane::shell {
namespace {

// The version of this window shell, which the page may ask for beside the
// program's own.
constexpr std::string_view kShellVersion = "0.1.0";

Operation answer(std::string (*value)(const app::AppContext&)) {
  return [value](OperationCall call) { call.reply(to_json_text(value(call.context))); };
}

}  // namespace

Module app_module() {
  Module module{"app", {}, {}};
  module.operations = {
      {"version", answer([](const app::AppContext& c) { return c.product.version; })},
      {"name", answer([](const app::AppContext& c) { return c.product.name; })},
      {"identifier", answer([](const app::AppContext& c) { return c.product.identifier; })},
      {"shell_version", answer([](const app::AppContext&) { return std::string(kShellVersion); })},
      // One window per process: closing it ends the program.
      {"supports_multiple_windows", [](OperationCall call) { call.reply("false"); }},
  };
  return module;
}

}  // namespace morvane::shell
