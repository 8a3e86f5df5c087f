/*
 * Scans one skill root. Each entry that is a directory, or a link to one, and holds a regular
 * SKILL.md becomes a SkillInfo, which read_skill builds from the file's front matter and the tree
 * statistics of the opened skill directory.
 */
#include "skills/skill_reading.h"

#include "platform/fs.h"
#include "platform/path_text.h"
#include "skills/description_grade.h"
#include "skills/dir_stats.h"
#include "skills/front_matter.h"
#include "skills/project_root.h"
#include "text/utf8.h"

namespace morvane {
namespace {

// `dir` is the opened skill directory, or null when it could not be opened; null gives zero
// statistics, so size and file count are 0 and the age reads as no time.
SkillInfo read_skill(const platform::Directory* dir, const std::filesystem::path& path,
                     std::string_view dir_name, std::string_view scope,
                     const std::optional<std::string>& plugin) {
  const FrontMatter fm = read_front_matter(read_front_matter_bytes(path / "SKILL.md"));
  const DirStats stats = dir != nullptr ? dir_stats(*dir, 0) : DirStats{};

  SkillInfo info;
  // The front-matter name wins, then the directory name decoded as UTF-8 with invalid bytes
  // replaced, and "unknown" only when the entry name is empty.
  if (fm.name) {
    info.name = *fm.name;
  } else if (!dir_name.empty()) {
    info.name = text::decode_lossy(dir_name);
  } else {
    info.name = "unknown";
  }
  info.scope = scope;
  info.plugin = plugin;
  info.description = fm.description.value_or("");
  info.allowed_tools = fm.allowed_tools;
  info.size_bytes = stats.total_bytes;
  info.size_human = human_size(stats.total_bytes);
  info.file_count = stats.file_count;
  info.modified = relative_age(stats.newest_mtime);
  info.modified_ts = stats.newest_mtime;
  // The grade is taken from the description after the empty default, so a skill without one is
  // graded on "".
  info.desc_quality = grade_description(info.description);
  info.path = platform::path_text(path);
  return info;
}

}  // namespace

void scan_skill_root(const std::filesystem::path& root, std::string_view scope,
                     const std::optional<std::string>& plugin, std::vector<SkillInfo>& out) {
  const std::optional<platform::Directory> dir = platform::Directory::open(root);
  if (!dir) return;
  dir->list([&](const platform::DirEntry& entry) {
    // A real directory is known from the listing; only a link needs the
    // status query that follows it.
    if (!entry.is_directory && !entry.is_link) return;
    const std::filesystem::path path = root / platform::path_from_text(entry.name);
    // A dangling link, or a link to a file, does not have the directory kind and is skipped.
    if (entry.is_link && platform::file_kind(path) != platform::FileKind::kDirectory) return;
    if (platform::file_kind(path / "SKILL.md") != platform::FileKind::kRegular) return;
    // A skill reached through a link is measured in its target's tree.
    const std::optional<platform::Directory> skill =
        entry.is_link ? platform::Directory::open(path) : dir->open_child(entry.name);
    out.push_back(read_skill(skill ? &*skill : nullptr, path, entry.name, scope, plugin));
  });
}

}  // namespace morvane
