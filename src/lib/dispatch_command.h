// The one entry from the window shell into the program's own commands.
#pragma once

#include <functional>
#include <optional>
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

// Where a command runs, said once beside its name in the command table.
enum class CommandLane {
  // Reads or writes the profiles file, or launches what it holds: applied
  // one at a time in the order sent, so two saves never lose one another and
  // a launch sees every save sent before it.
  kOrdered,
  // A catalogue read: runs beside the ordered lane and beside the others.
  kBeside,
};

// The lane of the command `name` (matched byte for byte), or nothing when no
// command has that name.
std::optional<CommandLane> command_lane(std::string_view name);

// The text the shell answers for a name no command has.
std::string command_not_found_text(std::string_view name);

}  // namespace morvane
