// morvane-invoke NAME [ARGS_JSON]: calls a command exactly as the window does
// and prints its answer. For driving the back end from a shell, from tests
// and from benchmarks.
//
// Exit codes: 0 with the compact JSON answer; 1 with an error answer printed
// as a JSON string; 2 when ARGS_JSON is not JSON or the usage is wrong.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/json_parse.h"
#include "lib/dispatch_command.h"
#include "platform/arguments.h"

namespace {

// A text as a JSON string; bytes that are not UTF-8 (a name typed in another
// encoding) print as U+FFFD instead of ending the tool.
std::string as_json_string(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = morvane::platform::utf8_arguments(argc, argv);
  if (!arguments) {
    std::cerr << "morvane-invoke: " << arguments.error() << "\n";
    return 2;
  }
  if (arguments->size() < 2 || arguments->size() > 3) {
    std::cerr << "usage: morvane-invoke NAME [ARGS_JSON]\n";
    return 2;
  }
  const std::string& name = (*arguments)[1];
  nlohmann::json args = nlohmann::json::object();
  if (arguments->size() == 3) {
    std::optional<nlohmann::json> parsed = morvane::parse_json((*arguments)[2]);
    if (!parsed) {
      std::cerr << "morvane-invoke: ARGS_JSON is not JSON (or nests deeper than "
                << morvane::MAX_JSON_DEPTH << " levels)\n";
      return 2;
    }
    args = std::move(*parsed);
  }
  int code = 0;
  const bool handled = morvane::dispatch_command(
      name, morvane::Payload(std::move(args)), [&](morvane::Result<std::string> answer) {
        if (answer) {
          std::cout << *answer << "\n";
        } else {
          std::cout << as_json_string(answer.error()) << "\n";
          code = 1;
        }
      });
  if (!handled) {
    std::cout << as_json_string(morvane::command_not_found_text(name)) << "\n";
    code = 1;
  }
  return code;
}
