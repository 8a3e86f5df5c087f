// The one entry from the window shell into the program's own commands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/command_args.h"

namespace morvane {

// Takes exactly one answer: compact JSON text on success, the error text
// otherwise.
using Responder = std::function<void(Result<std::string>)>;

// Serves one request. Returns false, reading nothing and answering nothing,
// when `name` is none of the nine commands (matched byte for byte); the shell
// then answers "Command {name} not found". Otherwise reads the arguments,
// runs the command on the calling thread, answers through `respond` exactly
// once and returns true. Never throws.
bool dispatch_command(std::string_view name, const Payload& payload, const Responder& respond);

// The text the shell answers for a name no command has.
std::string command_not_found_text(std::string_view name);

}  // namespace morvane
