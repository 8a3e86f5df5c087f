#include "shell/router.h"

#include <exception>
#include <memory>
#include <optional>

#include "base/json_parse.h"

namespace morvane::shell {
namespace {

struct PageCall {
  std::string name;
  Payload payload;
};

Result<PageCall> parse_message(std::string_view text) {
  if (text.size() > MAX_PAGE_MESSAGE_BYTES) return fail("invalid IPC message: larger than 4 MiB");
  std::optional<nlohmann::json> parsed = parse_json(text);
  if (!parsed) return fail("invalid IPC message: not JSON");
  nlohmann::json& message = *parsed;
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    return fail("invalid IPC message: no command name");
  }
  PageCall call{message["cmd"].get<std::string>(), nlohmann::json::object()};
  if (auto bytes = message.find("bytes"); bytes != message.end()) {
    RawBytes raw;
    if (!bytes->is_array()) return fail("invalid IPC message: bytes is not an array");
    for (const auto& b : *bytes) {
      if (!b.is_number_unsigned() || b.get<unsigned>() > 255) {
        return fail("invalid IPC message: bytes holds a value that is not a byte");
      }
      raw.data.push_back(static_cast<char>(b.get<unsigned>()));
    }
    call.payload = std::move(raw);
  } else if (auto args = message.find("args"); args != message.end() && !args->is_null()) {
    call.payload = std::move(*args);
  }
  return call;
}

}  // namespace

bool is_on_origin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

bool may_navigate(std::string_view uri, std::string_view origin) {
  return is_on_origin(uri, origin) || uri == "about:blank";
}

std::string reply_envelope(const Result<std::string>& answer) {
  if (answer) return "{\"ok\":" + *answer + "}";
  return "{\"err\":" + to_json_text(answer.error()) + "}";
}

Router::Router(const app::AppContext& context, ShellHost& host, std::string app_origin,
               CommandRunner commands, std::vector<Module> modules)
    : context_(context),
      host_(host),
      app_origin_(std::move(app_origin)),
      commands_(std::move(commands)),
      modules_(std::move(modules)) {}

std::vector<std::string_view> Router::page_scripts() const {
  std::vector<std::string_view> scripts;
  for (const Module& module : modules_) {
    if (!module.page_script.empty()) scripts.push_back(module.page_script);
  }
  return scripts;
}

void Router::route(std::string_view message, const CallSource& source, Reply reply) const {
  auto call = parse_message(message);
  if (!call) return reply(fail(std::move(call.error())));
  const std::string& name = call->name;

  // Only the application's own page speaks to the shell; navigation
  // elsewhere is refused, and this check keeps it so if that ever changes.
  if (!is_on_origin(source.page_uri, app_origin_)) {
    return reply(fail("Command " + name + " not allowed from " + std::string(source.page_uri)));
  }
  // The page of the application lives in the window labelled "main" only:
  // a message from any other window is refused, the program's commands
  // included, with the text a shell operation gets there.
  if (source.window_label != context_.main_window.label) {
    return reply(fail("Command " + name + " not allowed by ACL"));
  }
  const auto origin = app::CallOrigin::kLocal;
  if (auto allowed = app::check_call(context_.permissions, name, source.window_label, origin);
      !allowed) {
    return reply(fail(std::move(allowed.error())));
  }

  if (app::is_shell_operation(name)) {
    // Shell operations take a JSON object; bytes or another value count as
    // no arguments.
    const nlohmann::json* args = std::get_if<nlohmann::json>(&call->payload);
    static const nlohmann::json kNoArgs = nlohmann::json::object();
    run_operation(name, args && args->is_object() ? *args : kNoArgs, std::move(reply));
    return;
  }
  // The runner gets its own copy of `reply`: a name it does not take is
  // answered here.
  if (!commands_(name, std::move(call->payload), reply)) reply(fail(command_not_found_text(name)));
}

void Router::run_operation(std::string_view name, const nlohmann::json& args, Reply reply) const {
  const auto colon = name.find(':');
  const std::string_view module_name = name.substr(0, colon);
  const std::string_view operation_name = name.substr(colon + 1);
  for (const Module& module : modules_) {
    if (module.name != module_name) continue;
    auto operation = module.operations.find(operation_name);
    if (operation == module.operations.end()) break;
    // Exactly one answer reaches the page, even from an operation that
    // throws after it has started.
    auto pending = std::make_shared<Reply>(std::move(reply));
    Reply once = [pending](Result<std::string> answer) {
      if (!*pending) return;
      Reply target = std::move(*pending);
      *pending = nullptr;
      target(std::move(answer));
    };
    try {
      operation->second(OperationCall{context_, host_, args, once});
    } catch (const std::exception& e) {
      once(fail(std::string(name) + ": " + e.what()));
    }
    return;
  }
  reply(fail(std::string(name) + " is granted to the window but this shell does not carry it"));
}

}  // namespace morvane::shell
