// The launcher's commands: the preflight of a working directory, and the
// launch of a loadout found by its id among the templates and stored
// profiles.
#include <nlohmann/json.hpp>

#include "launch/launch_agent.h"
#include "launch/preflight.h"
#include "lib/commands.h"
#include "profiles/profile_store.h"

namespace morvane::commands {

Result<std::string> preflight_workdir(const Payload& payload) {
  auto workdir = read_string_arg("preflight_workdir", "workdir", payload);
  if (!workdir) return fail(std::move(workdir.error()));
  return nlohmann::json(morvane::preflight_workdir(*workdir)).dump();
}

Result<std::string> launch_agent(const Payload& payload) {
  constexpr std::string_view kCommand = "launch_agent";
  auto id = read_string_arg(kCommand, "id", payload);
  if (!id) return fail(std::move(id.error()));
  auto workdir_override = read_optional_string_arg(kCommand, "workdirOverride", payload);
  if (!workdir_override) return fail(std::move(workdir_override.error()));
  auto confirmed = read_bool_arg(kCommand, "confirmed", payload);
  if (!confirmed) return fail(std::move(confirmed.error()));

  // The templates come first, so a stored profile bearing a template's id
  // is never the one launched.
  auto loadout = find_loadout(morvane::list_profiles(), *id);
  if (!loadout) return fail("Profile not found: " + *id);
  auto launched = morvane::launch_agent(*loadout, *workdir_override, *confirmed);
  if (!launched) return fail(std::move(launched.error()));
  return nlohmann::json(*launched).dump();
}

}  // namespace morvane::commands
