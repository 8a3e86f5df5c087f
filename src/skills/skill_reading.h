// Skill reading: one skill root into SkillInfo records. A skill is a
// directory holding a SKILL.md; its front matter gives name, description and
// allowed tools, and its tree gives size, file count and newest change.
// Nothing here fails: what cannot be read contributes nothing or defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skills/skill_info.h"
#include "skills/yaml_value.h"

namespace morvane {

namespace platform {
class Directory;
}

// dir_stats reads levels 0 to DIR_STATS_MAX_DEPTH - 1 below a skill directory.
inline constexpr int DIR_STATS_MAX_DEPTH = 25;
// Grading: fewer bytes or words than these is "bad"; "good" needs
// DESC_GOOD_BYTES and one of the signal texts in the lower-cased text.
inline constexpr std::size_t DESC_MIN_BYTES = 25;
inline constexpr std::size_t DESC_MIN_WORDS = 4;
inline constexpr std::size_t DESC_GOOD_BYTES = 60;
inline constexpr std::string_view DESC_SIGNAL_WORDS[] = {"when", "use ", "trigger",
                                                         "/",    ".md",  "file"};
// A SKILL.md is read only as far as its front matter goes, and never past
// this many bytes: a front matter that has not ended by then counts as none.
inline constexpr std::size_t MAX_FRONT_MATTER_READ_BYTES = std::size_t{1} << 20;

struct DirStats {
  std::uint64_t total_bytes = 0;
  std::uint32_t file_count = 0;
  std::uint64_t newest_mtime = 0;  // whole Unix seconds; 0 when no entry gave a time

  bool operator==(const DirStats&) const = default;
};

// What a SKILL.md's front matter declares; absent fields stay empty.
struct FrontMatter {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> allowed_tools;

  bool operator==(const FrontMatter&) const = default;
};

// Appends one record per skill directly under `root`, in listing order. A
// root that cannot be listed appends nothing.
void scan_skill_root(const std::filesystem::path& root, std::string_view scope,
                     const std::optional<std::string>& plugin, std::vector<SkillInfo>& out);

// The fields of a SKILL.md's bytes, read as UTF-8 with invalid sequences
// replaced: the YAML reading of its front matter block, else the line reading
// of the block; all absent when the file has no front matter.
FrontMatter read_front_matter(std::string_view bytes);

// The first bytes of the file `skill_md` that read_front_matter needs: up to
// the end of its front matter, or fewer when it has none, and at most
// MAX_FRONT_MATTER_READ_BYTES. Empty when the file is not a regular file or
// cannot be read, which reads as a file without front matter.
std::string read_front_matter_bytes(const std::filesystem::path& skill_md);

// The trimmed, non-empty string value of `key` in a document's top-level
// mapping; tags on the document and on the value are looked through.
std::optional<std::string> front_matter_string(const yaml::Value& document, std::string_view key);

// A line-reading value without surrounding blanks and quotes; nothing is
// unescaped and quotes need not pair.
std::string unquote_value(std::string_view text);

// Size, file count and newest last-write time of a directory tree, from the
// listings alone; links are counted as files and never followed. Zeros when
// `depth` is past the bound or the directory cannot be listed.
DirStats dir_stats(const std::filesystem::path& dir, int depth);
DirStats dir_stats(const platform::Directory& dir, int depth);

// "{} B", "{} KB" (rounded down) or "{:.1} MB" (rounded to nearest, ties to even).
std::string human_size(std::uint64_t bytes);

// "good", "warn" or "bad".
std::string grade_description(std::string_view description);

}  // namespace morvane
