#include "lib/dispatch_command.h"

#include <exception>

#include "lib/commands.h"

namespace morvane {
namespace {

struct Command {
  std::string_view name;
  commands::Handler handler;
};

constexpr Command kCommands[] = {
    {"scan_skills", commands::scan_skills},
    {"list_mcp", commands::list_mcp},
    {"health_check", commands::health_check},
    {"claude_version", commands::claude_version},
    {"list_profiles", commands::list_profiles},
    {"save_profile", commands::save_profile},
    {"delete_profile", commands::delete_profile},
    {"preflight_workdir", commands::preflight_workdir},
    {"launch_agent", commands::launch_agent},
};

}  // namespace

bool dispatch_command(std::string_view name, const Payload& payload, const Responder& respond) {
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    Result<std::string> answer;
    try {
      answer = command.handler(payload);
    } catch (const std::exception& e) {
      // Nothing below should throw; if something does, the page still gets
      // one answer instead of a dead call.
      answer = fail(std::string("internal error: ") + e.what());
    } catch (...) {
      answer = fail("internal error");
    }
    respond(std::move(answer));
    return true;
  }
  return false;
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace morvane
