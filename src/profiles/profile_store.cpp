#include "profiles/profile_store.h"

#include <algorithm>

#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "profiles/home_dir.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane {
namespace {

std::filesystem::path data_dir() { return home_dir() / ".morvane"; }

// The stored list, or the reason a profiles file that is there cannot be
// used. A missing file holds no loadouts.
Result<std::vector<Loadout>> read_stored(const std::filesystem::path& path) {
  if (platform::file_kind(path) == platform::FileKind::kMissing) return std::vector<Loadout>();
  auto text = platform::read_regular_file(path, platform::MAX_CONFIG_FILE_BYTES);
  if (!text) return fail(std::move(text.error()));
  if (!text::is_valid_utf8(*text)) return fail("the file is not valid UTF-8");
  return loadouts_from_json_text(*text);
}

// Saves and deletes are read-modify-writes of one file, and two instances
// may run them at once: each holds the lock beside the file from its read
// to its rename, so neither writes over the other's change. The system
// drops the lock of a process that ends, however it ends; a temporary file
// of the profiles file met while holding the lock therefore belongs to a
// writer that died mid-write, and goes.
Result<platform::FileLock> lock_profiles(const std::filesystem::path& path) {
  std::filesystem::path lock_path = path;
  lock_path += ".lock";
  auto lock = platform::FileLock::acquire(lock_path, PROFILES_LOCK_WAIT);
  if (!lock) return fail("lock " + platform::path_text(lock_path) + ": " + lock.error());
  if (!*lock) {
    return fail("another Morvane is holding the profiles file (" + platform::path_text(lock_path) +
                "); try again once it is done");
  }
  platform::remove_replace_leftovers(path);
  return std::move(**lock);
}

Loadout template_loadout(std::string id, std::string name, std::string note) {
  return Loadout{.id = std::move(id),
                 .name = std::move(name),
                 .note = std::move(note),
                 .agent = "claude",
                 .builtin = true};
}

SkillRef personal_skill_ref(std::string name) {
  return SkillRef{.name = std::move(name), .scope = "personal"};
}

McpRef user_mcp_ref(std::string name) { return McpRef{.name = std::move(name), .scope = "user"}; }

}  // namespace

std::filesystem::path profiles_path() { return data_dir() / "profiles.json"; }

std::vector<Loadout> load_profiles(const std::filesystem::path& path) {
  auto stored = read_stored(path);
  return stored ? std::move(*stored) : std::vector<Loadout>();
}

Result<void> write_profiles(const std::filesystem::path& path,
                            const std::vector<Loadout>& loadouts) {
  const std::string text = loadouts_to_pretty_json(loadouts);
  // A file past the read bound would list as no loadouts at all, and every
  // later save would be refused: the user's loadouts would be gone.
  if (text.size() > platform::MAX_CONFIG_FILE_BYTES) {
    return fail("write " + platform::path_text(path) +
                ": the file would pass 64 MiB, the most Morvane reads back");
  }
  auto written = platform::replace_file(path, text);
  if (!written) return fail("write " + platform::path_text(path) + ": " + written.error());
  return {};
}

SkillRef plugin_skill_ref(std::string_view skill, std::string_view plugin) {
  return SkillRef{.name = std::string(skill), .scope = "plugin", .plugin = std::string(plugin)};
}

std::vector<Loadout> builtin_loadouts() {
  Loadout research =
      template_loadout("tmpl-research", "Research", "Deep research with a second opinion.");
  research.skills = {personal_skill_ref("deep-research"), personal_skill_ref("consult-codex")};
  research.mcps = {user_mcp_ref("github"), user_mcp_ref("microsoft-learn")};
  research.model = "opus";
  research.effort = "high";

  Loadout frontend =
      template_loadout("tmpl-frontend", "Frontend", "Build UI with design taste + browser check.");
  frontend.skills = {plugin_skill_ref("design-taste-frontend", "design-taste-frontend"),
                     plugin_skill_ref("frontend-design", "frontend-design")};
  frontend.mcps = {user_mcp_ref("playwright")};
  frontend.model = "sonnet";

  Loadout debug = template_loadout("tmpl-debug", "Debug", "Systematic debugging.");
  debug.skills = {plugin_skill_ref("systematic-debugging", "superpowers"),
                  personal_skill_ref("bugfix")};
  debug.effort = "high";

  return {std::move(research), std::move(frontend), std::move(debug)};
}

std::vector<Loadout> list_profiles() {
  // The templates go in front of the stored list, which has room for them
  // more often than not: a long list is then not held twice.
  std::vector<Loadout> list = load_profiles(profiles_path());
  std::vector<Loadout> templates = builtin_loadouts();
  list.insert(list.begin(), std::make_move_iterator(templates.begin()),
              std::make_move_iterator(templates.end()));
  return list;
}

Result<void> save_profile(Loadout profile) {
  if (auto made = platform::make_directories(data_dir()); !made) {
    return fail("create ~/.morvane: " + made.error());
  }
  const std::filesystem::path path = profiles_path();
  if (text::is_blank(profile.id)) return fail("profile id is empty");
  if (text::is_blank(profile.name)) return fail("profile name is empty");
  if (profile.agent != "claude" && profile.agent != "codex") {
    return fail("unknown agent: " + profile.agent);
  }
  auto lock = lock_profiles(path);
  if (!lock) return fail(std::move(lock.error()));
  // A file that is there but cannot be read is refused rather than replaced
  // by a list that only looked empty: nothing the user wrote is lost.
  auto stored = read_stored(path);
  if (!stored) return fail("read " + platform::path_text(path) + ": " + stored.error());
  const auto same = std::find_if(stored->begin(), stored->end(),
                                 [&](const Loadout& l) { return l.id == profile.id; });
  if (same != stored->end()) {
    *same = std::move(profile);
  } else {
    stored->push_back(std::move(profile));
  }
  return write_profiles(path, *stored);
}

Result<void> delete_profile(std::string_view id) {
  const std::filesystem::path path = profiles_path();
  const auto has_id = [&](const Loadout& l) { return l.id == id; };
  // Looked for before anything is locked: a file without the id (or no data
  // directory at all, or one that is not a directory) has nothing to delete,
  // and the answer must not depend on whether a lock file can be made.
  if (std::ranges::none_of(load_profiles(path), has_id)) {
    return fail("profile not found: " + std::string(id));
  }
  auto lock = lock_profiles(path);
  if (!lock) return fail(std::move(lock.error()));
  // Read again under the lock: another instance may have changed it since.
  std::vector<Loadout> stored = load_profiles(path);
  const auto removed = std::erase_if(stored, has_id);
  if (removed == 0) return fail("profile not found: " + std::string(id));
  return write_profiles(path, stored);
}

std::optional<Loadout> find_loadout(std::vector<Loadout> loadouts, std::string_view id) {
  const auto it =
      std::find_if(loadouts.begin(), loadouts.end(), [&](const Loadout& l) { return l.id == id; });
  if (it == loadouts.end()) return std::nullopt;
  return std::move(*it);
}

}  // namespace morvane
