#include "launch/skill_copy.h"

#include <utility>

#include "platform/files.h"
#include "platform/path_text.h"

namespace morvane {
namespace {

using platform::path_text;

std::string rejected_link_text(const std::filesystem::path& path) {
  return "Symlink/junction in skill rejected: " + path_text(path);
}

// Copies `source`, `depth` levels below the skill directory, adding to the
// skill's totals so far.
Result<void> copy_level(const std::filesystem::path& source,
                        const std::filesystem::path& destination, std::uint32_t depth,
                        SkillCopyTotals& totals) {
  if (depth > MAX_SKILL_DEPTH) return fail("Skill nested too deep: " + path_text(source));
  const auto status = platform::item_status(source);
  if (!status) return fail("stat " + path_text(source) + ": " + status.error());
  // At depth 0 this refuses a skill directory that is itself a link: the
  // scan follows links and lists such a skill.
  if (status->is_link) return fail(rejected_link_text(source));
  if (auto made = platform::make_directories(destination); !made) {
    return fail("mkdir " + path_text(destination) + ": " + made.error());
  }
  const auto names = platform::list_names(source);
  if (!names) return fail("read " + path_text(source) + ": " + names.error());

  for (const platform::ListedName& name : *names) {
    if (!name) return fail("read " + path_text(source) + ": " + name.error());
    // The name as the listing gave it, never through text and back.
    const std::filesystem::path entry = source / *name;
    const auto entry_status = platform::item_status(entry);
    if (!entry_status) return fail("stat " + path_text(entry) + ": " + entry_status.error());
    if (entry_status->is_link) return fail(rejected_link_text(entry));
    const std::filesystem::path target = destination / *name;
    if (entry_status->is_directory) {
      if (auto copied = copy_level(entry, target, depth + 1, totals); !copied) {
        return copied;
      }
      continue;
    }
    totals.files += 1;
    totals.bytes += entry_status->size;
    if (totals.files > MAX_SKILL_FILES || totals.bytes > MAX_SKILL_BYTES) {
      return fail("Skill exceeds limits: " + path_text(source));
    }
    if (auto copied = platform::copy_regular_file(entry, target); !copied) {
      return fail(copy_error_text(entry, copied.error()));
    }
  }
  return {};
}

}  // namespace

std::string copy_error_text(const std::filesystem::path& file, const std::string& error) {
  return "copy " + path_text(file) + ": " + error;
}

Result<SkillCopyTotals> copy_skill(const std::filesystem::path& source,
                                   const std::filesystem::path& destination) {
  SkillCopyTotals totals;
  if (auto copied = copy_level(source, destination, 0, totals); !copied) {
    return fail(std::move(copied.error()));
  }
  return totals;
}

}  // namespace morvane
