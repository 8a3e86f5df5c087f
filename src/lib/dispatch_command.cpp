/*
 * Maps command names to their bodies and lanes through one constant table, searched by exact
 * string comparison. dispatch_command runs the body on the caller's thread and turns any exception
 * that escapes it into an "internal error" answer. That way respond is called once for each
 * recognised name. command_lane reads the same table.
 */
#include "lib/dispatch_command.h"

#include <exception>

#include "lib/commands.h"

namespace morvane {
namespace {

struct Command {
  std::string_view name;
  commands::Handler handler;
  CommandLane lane;
};

// The program's commands: every name, body and lane stands here and nowhere
// else.
constexpr Command kCommands[] = {
    {"scan_skills", commands::scan_skills, CommandLane::kBeside},
    {"list_mcp", commands::list_mcp, CommandLane::kBeside},
    {"health_check", commands::health_check, CommandLane::kBeside},
    {"claude_version", commands::claude_version, CommandLane::kBeside},
    {"list_profiles", commands::list_profiles, CommandLane::kOrdered},
    {"save_profile", commands::save_profile, CommandLane::kOrdered},
    {"delete_profile", commands::delete_profile, CommandLane::kOrdered},
    {"preflight_workdir", commands::preflight_workdir, CommandLane::kBeside},
    {"launch_agent", commands::launch_agent, CommandLane::kOrdered},
};

// Linear scan with the first match winning, so a later entry with a duplicate name would never be
// reached.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

bool dispatch_command(std::string_view name, const Payload& payload, const Responder& respond) {
  const Command* command = find_command(name);
  if (command == nullptr) return false;
  Result<std::string> answer;
  try {
    answer = command->handler(payload);
  } catch (const std::exception& e) {
    // Nothing below should throw; if something does, the page still gets
    // one answer instead of a dead call.
    answer = fail(std::string("internal error: ") + e.what());
  } catch (...) {
    answer = fail("internal error");
  }
  // respond is called outside the try, so an exception thrown by respond itself is not caught
  // here.
  respond(std::move(answer));
  return true;
}

std::optional<CommandLane> command_lane(std::string_view name) {
  const Command* command = find_command(name);
  if (command == nullptr) return std::nullopt;
  return command->lane;
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace morvane
