// The user's loadouts, kept in ~/.morvane/profiles.json, and the three
// built-in templates that are listed before them. Nothing is cached: every
// operation reads the file afresh and every change writes it whole. All
// operations run to their end on the calling thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "profiles/loadout.h"

namespace morvane {

// The longest a save or delete waits for another instance that holds the
// profiles file (a stopped or hung one would otherwise hold it for ever).
inline constexpr std::chrono::seconds PROFILES_LOCK_WAIT{5};

// <home>/.morvane/profiles.json, asked afresh of `home_dir` on every call.
std::filesystem::path profiles_path();

// The stored loadouts in file order. Never fails: a missing, unreadable,
// non-UTF-8 or malformed file reads as no loadouts. Takes the file's size
// and little more in memory beside the loadouts themselves.
std::vector<Loadout> load_profiles(const std::filesystem::path& path);

// Writes `loadouts` in the pretty form. The text goes to a temporary file
// beside `path`, is flushed to disk and renamed over `path`, so a crash or a
// full disk never leaves half a file. Fails with "write {path}: {error}" and
// then leaves the old file as it was; a text past the size the file is read
// back at (MAX_CONFIG_FILE_BYTES) is refused so, unwritten ("write {path}:
// the file would pass 64 MiB, the most Morvane reads back"), since it would
// list as no loadouts at all.
[[nodiscard]] Result<void> write_profiles(const std::filesystem::path& path,
                                          const std::vector<Loadout>& loadouts);

// The three built-in templates, built afresh, in their fixed order.
std::vector<Loadout> builtin_loadouts();

// A skill provided by a plugin: scope "plugin", that plugin, empty path.
SkillRef plugin_skill_ref(std::string_view skill, std::string_view plugin);

// The templates followed by the stored loadouts, unchanged (a stored
// loadout may bear a template's id). Never fails.
std::vector<Loadout> list_profiles();

// Checks `profile` and stores it: it replaces the first stored loadout with
// the same id (compared byte for byte) or is appended. Creates ~/.morvane
// first. Errors: "create ~/.morvane: {error}", "profile id is empty",
// "profile name is empty", "unknown agent: {agent}", "read {path}: {reason}"
// when a profiles file exists but cannot be read or parsed (it is then left
// untouched), "lock {path}.lock: {error}", "another Morvane is holding the
// profiles file ({path}.lock); try again once it is done" after
// PROFILES_LOCK_WAIT, and the texts of `write_profiles`. Holds the lock file
// beside the profiles file from the read to the write, so saves and deletes
// of other instances are never lost, and removes the temporary files
// writers that died mid-write left.
[[nodiscard]] Result<void> save_profile(Loadout profile);

// Removes every stored loadout whose id equals `id`. Fails with
// "profile not found: {id}", writing nothing, when none has it; the
// templates are never affected; a data directory that is not there or is
// not a directory holds none. Does not create ~/.morvane. Locks as
// `save_profile` does once the file holds the id.
[[nodiscard]] Result<void> delete_profile(std::string_view id);

// The first loadout of `loadouts` whose id equals `id` byte for byte.
std::optional<Loadout> find_loadout(std::vector<Loadout> loadouts, std::string_view id);

}  // namespace morvane
