// The bodies behind the command names, each reading its own arguments and
// answering compact JSON text or an error text.
#pragma once

#include <string>

#include "base/result.h"
#include "lib/command_args.h"

namespace morvane::commands {

using Handler = Result<std::string> (*)(const Payload& payload);

// The catalogue: none of these reads its arguments and none fails.
Result<std::string> scan_skills(const Payload& payload);
Result<std::string> list_mcp(const Payload& payload);
Result<std::string> health_check(const Payload& payload);
Result<std::string> claude_version(const Payload& payload);

// The stored loadouts: "list_profiles" never fails; "save_profile" reads the
// record "profile" and "delete_profile" the string "id", both answer null on
// success and otherwise the store's error text.
Result<std::string> list_profiles(const Payload& payload);
Result<std::string> save_profile(const Payload& payload);
Result<std::string> delete_profile(const Payload& payload);

// The launcher: "preflight_workdir" reads the string "workdir" and answers
// the labels found as an array; "launch_agent" reads "id", then the
// optional "workdirOverride", then "confirmed", finds the loadout among the
// templates and stored profiles ("Profile not found: {id}") and answers the
// launcher's text as a string, or its error text.
Result<std::string> preflight_workdir(const Payload& payload);
Result<std::string> launch_agent(const Payload& payload);

}  // namespace morvane::commands
