// The loadout commands: the store's bodies behind the argument readers.
#include "lib/commands.h"
#include "profiles/profile_store.h"

namespace morvane::commands {

// The payload is ignored; the answer is the store's whole list as JSON.
Result<std::string> list_profiles(const Payload&) {
  return loadouts_to_json(morvane::list_profiles());
}

Result<std::string> save_profile(const Payload& payload) {
  auto profile = read_record_arg<Loadout>("save_profile", "profile", payload, loadout_from_json);
  // An argument error returns before the store is touched, so a refused call stores nothing.
  if (!profile) return fail(std::move(profile.error()));
  if (auto saved = morvane::save_profile(std::move(*profile)); !saved) {
    return fail(std::move(saved.error()));
  }
  // Success answers the JSON text null, as delete_profile does too.
  return "null";
}

Result<std::string> delete_profile(const Payload& payload) {
  auto id = read_string_arg("delete_profile", "id", payload);
  if (!id) return fail(std::move(id.error()));
  if (auto deleted = morvane::delete_profile(*id); !deleted)
    return fail(std::move(deleted.error()));
  return "null";
}

}  // namespace morvane::commands
