#include "skills/front_matter.h"

#include <algorithm>

#include "platform/regular_file.h"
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

}  // namespace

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

}  // namespace morvane
