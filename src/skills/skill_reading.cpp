#include "skills/skill_reading.h"

#include <algorithm>
#include <charconv>

#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "skills/project_root.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane {
namespace {

// The front matter block: from byte 3 up to the line feed of the first
// "\n---"; nothing without the opening "---" at byte 0 or without an end.
std::optional<std::string_view> front_matter_block(std::string_view text) {
  if (!text.starts_with("---")) return std::nullopt;
  const std::size_t end = text.find("\n---", 3);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(3, end - 3);
}

std::optional<std::string> non_empty_trimmed(std::string_view s) {
  const std::string_view t = text::trim(s);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// "allowed-tools": a sequence of strings joined with ", ", or one string as
// it stands. A tag on the value itself makes it absent; tags on items are
// looked through.
std::optional<std::string> allowed_tools_of(const yaml::Value& document) {
  const yaml::Value* value = yaml::find(yaml::untagged(document), "allowed-tools");
  if (value == nullptr) return std::nullopt;
  if (value->kind == yaml::Kind::kString) return non_empty_trimmed(value->text);
  if (value->kind != yaml::Kind::kSequence) return std::nullopt;
  std::string joined;
  bool any = false;
  for (const yaml::Value& item : value->items) {
    const yaml::Value& v = yaml::untagged(item);
    if (v.kind != yaml::Kind::kString) continue;
    const std::string_view t = text::trim(v.text);
    if (t.empty()) continue;
    if (any) joined += ", ";
    joined += t;
    any = true;
  }
  if (!any) return std::nullopt;
  return joined;
}

// The fallback for blocks YAML rejects or that declare nothing: each trimmed
// line that starts with a key and a colon sets that field, the last one wins,
// and a bare key gives the empty text.
FrontMatter line_reading(std::string_view block) {
  FrontMatter fm;
  while (!block.empty()) {
    const std::size_t lf = block.find('\n');
    const std::string_view line = text::trim(block.substr(0, lf));
    block = lf == std::string_view::npos ? std::string_view() : block.substr(lf + 1);
    for (auto [key, field] : {std::pair{std::string_view("name:"), &fm.name},
                              std::pair{std::string_view("description:"), &fm.description},
                              std::pair{std::string_view("allowed-tools:"), &fm.allowed_tools}}) {
      if (line.starts_with(key)) {
        *field = unquote_value(line.substr(key.size()));
        break;
      }
    }
  }
  return fm;
}

SkillInfo read_skill(const platform::Directory* dir, const std::filesystem::path& path,
                     std::string_view dir_name, std::string_view scope,
                     const std::optional<std::string>& plugin) {
  const FrontMatter fm = read_front_matter(read_front_matter_bytes(path / "SKILL.md"));
  const DirStats stats = dir != nullptr ? dir_stats(*dir, 0) : DirStats{};

  SkillInfo info;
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
    if (entry.is_link && platform::file_kind(path) != platform::FileKind::kDirectory) return;
    if (platform::file_kind(path / "SKILL.md") != platform::FileKind::kRegular) return;
    // A skill reached through a link is measured in its target's tree.
    const std::optional<platform::Directory> skill =
        entry.is_link ? platform::Directory::open(path) : dir->open_child(entry.name);
    out.push_back(read_skill(skill ? &*skill : nullptr, path, entry.name, scope, plugin));
  });
}

std::string read_front_matter_bytes(const std::filesystem::path& skill_md) {
  auto file = platform::RegularFile::open(skill_md);
  if (!file) return {};
  std::string data;
  constexpr std::size_t kChunk = 16384;
  while (data.size() < MAX_FRONT_MATTER_READ_BYTES) {
    // Only the bytes just read, and the three before them, can complete
    // the end marker: each byte is searched once.
    const std::size_t from = std::max<std::size_t>(data.size(), 6) - 3;
    const auto n =
        file->read_some(data, std::min(kChunk, MAX_FRONT_MATTER_READ_BYTES - data.size()));
    if (!n) return {};
    if (*n == 0) break;
    if (data.size() >= 3 && !data.starts_with("---")) break;
    if (data.find("\n---", from) != std::string::npos) break;
  }
  return data;
}

FrontMatter read_front_matter(std::string_view bytes) {
  // The markers are ASCII, and decoding never changes or swallows an ASCII
  // byte, so the block found in the raw bytes and then decoded is the block
  // of the decoded file: the body is never decoded.
  const std::optional<std::string_view> raw_block = front_matter_block(bytes);
  if (!raw_block) return {};
  const std::string block = text::decode_lossy(*raw_block);
  if (const std::optional<yaml::Value> doc = yaml::parse(block)) {
    FrontMatter fm{front_matter_string(*doc, "name"), front_matter_string(*doc, "description"),
                   allowed_tools_of(*doc)};
    if (fm.name || fm.description || fm.allowed_tools) return fm;
  }
  return line_reading(block);
}

std::optional<std::string> front_matter_string(const yaml::Value& document, std::string_view key) {
  const yaml::Value* value = yaml::find(yaml::untagged(document), key);
  if (value == nullptr) return std::nullopt;
  const yaml::Value& v = yaml::untagged(*value);
  if (v.kind != yaml::Kind::kString) return std::nullopt;
  return non_empty_trimmed(v.text);
}

std::string unquote_value(std::string_view text) {
  std::string_view t = text::trim(text);
  for (const char quote : {'"', '\''}) {
    while (t.starts_with(quote)) t.remove_prefix(1);
    while (t.ends_with(quote)) t.remove_suffix(1);
  }
  return std::string(text::trim(t));
}

DirStats dir_stats(const std::filesystem::path& dir, int depth) {
  if (depth >= DIR_STATS_MAX_DEPTH) return {};
  const std::optional<platform::Directory> d = platform::Directory::open(dir);
  if (!d) return {};
  return dir_stats(*d, depth);
}

DirStats dir_stats(const platform::Directory& dir, int depth) {
  DirStats stats;
  if (depth >= DIR_STATS_MAX_DEPTH) return stats;
  dir.list([&](const platform::DirEntry& entry) {
    if (entry.is_directory && !entry.is_link) {
      // A directory past the bound is not even opened.
      if (depth + 1 >= DIR_STATS_MAX_DEPTH) return;
      const std::optional<platform::Directory> child = dir.open_child(entry.name);
      if (!child) return;
      const DirStats sub = dir_stats(*child, depth + 1);
      stats.total_bytes += sub.total_bytes;
      stats.file_count += sub.file_count;
      stats.newest_mtime = std::max(stats.newest_mtime, sub.newest_mtime);
      return;
    }
    // Files and links alike, with the listing's own size and time.
    stats.total_bytes += entry.size;
    stats.file_count += 1;
    if (entry.modified.seconds >= 0) {
      stats.newest_mtime =
          std::max(stats.newest_mtime, static_cast<std::uint64_t>(entry.modified.seconds));
    }
  });
  return stats;
}

std::string human_size(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1048576) return std::to_string(bytes / 1024) + " KB";
  // to_chars rounds correctly (ties to even) and ignores the locale.
  char buffer[64];
  const double mb = static_cast<double>(bytes) / 1048576.0;
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, mb, std::chars_format::fixed, 1);
  return std::string(buffer, end) + " MB";
}

std::string grade_description(std::string_view description) {
  const std::string_view t = text::trim(description);
  if (t.size() < DESC_MIN_BYTES || text::count_words(t) < DESC_MIN_WORDS) return "bad";
  if (t.size() < DESC_GOOD_BYTES) return "warn";
  const std::string lower = text::to_lower(t);
  const bool signal = std::ranges::any_of(DESC_SIGNAL_WORDS, [&](std::string_view word) {
    return lower.find(word) != std::string::npos;
  });
  return signal ? "good" : "warn";
}

}  // namespace morvane
