// The YAML front matter of a SKILL.md: the block between a "---" on the
// first line and the next line that starts with "---". It gives a skill its
// name, description and allowed tools. Nothing here fails: what cannot be
// read counts as absent.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "skills/yaml_value.h"

namespace morvane {

// A SKILL.md is read only as far as its front matter goes, and never past
// this many bytes: a front matter that has not ended by then counts as none.
inline constexpr std::size_t MAX_FRONT_MATTER_READ_BYTES = std::size_t{1} << 20;

// What a SKILL.md's front matter declares; absent fields stay empty.
struct FrontMatter {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> allowed_tools;

  bool operator==(const FrontMatter&) const = default;
};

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

}  // namespace morvane
