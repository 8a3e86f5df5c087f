#include "launch/skill_copy.h"

#include "platform/files.h"
#include "platform/path_text.h"

namespace morvane {
namespace {

using platform::path_text;

std::string rejected_link_text(const std::filesystem::path& path) {
  return "Symlink/junction in skill rejected: " + path_text(path);
}

}  // namespace

std::string copy_error_text(const std::filesystem::path& file, const std::string& error) {
  return "copy " + path_text(file) + ": " + error;
}

Result<void> copy_skill_dir(const std::filesystem::path& source,
                            const std::filesystem::path& destination, std::uint32_t depth,
                            std::uint32_t& files, std::uint64_t& bytes) {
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
      if (auto copied = copy_skill_dir(entry, target, depth + 1, files, bytes); !copied) {
        return copied;
      }
      continue;
    }
    files += 1;
    bytes += entry_status->size;
    if (files > MAX_SKILL_FILES || bytes > MAX_SKILL_BYTES) {
      return fail("Skill exceeds limits: " + path_text(source));
    }
    if (auto copied = platform::copy_regular_file(entry, target); !copied) {
      return fail(copy_error_text(entry, copied.error()));
    }
  }
  return {};
}

}  // namespace morvane
