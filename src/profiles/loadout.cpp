#include "profiles/loadout.h"

#include <algorithm>
#include <array>

#include "base/json_describe.h"
#include "profiles/json_text_tree.h"

namespace morvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// ---------------------------------------------------------------------------
// Two kinds of input, one set of rules. The command argument arrives as a
// parsed `json`, whose objects hold each key once, sorted by its bytes. The
// profiles file is read as text into a `JsonTextValue` tree that keeps
// members in the order of the text, repeated keys included. The record rules
// below are written once against the small set of accessors both provide.

bool is_object(const json& v) { return v.is_object(); }
bool is_array(const json& v) { return v.is_array(); }
const json& scalar_of(const json& v) { return v; }
std::string describe(const json& v) { return describe_json_value(v); }
std::size_t element_count(const json& v) { return v.size(); }
const json& element(const json& v, std::size_t i) { return v[i]; }
template <class Visit>
bool for_each_member(const json& v, Visit&& visit) {
  for (const auto& [key, value] : v.items()) {
    if (!visit(std::string_view(key), value)) return false;
  }
  return true;
}

bool is_object(const JsonTextValue& v) { return v.kind == JsonTextValue::Kind::kObject; }
bool is_array(const JsonTextValue& v) { return v.kind == JsonTextValue::Kind::kArray; }
const json& scalar_of(const JsonTextValue& v) { return v.scalar; }
std::string describe(const JsonTextValue& v) {
  switch (v.kind) {
    case JsonTextValue::Kind::kArray:
      return "sequence";
    case JsonTextValue::Kind::kObject:
      return "map";
    case JsonTextValue::Kind::kScalar:
      break;
  }
  return describe_json_value(v.scalar);
}
std::size_t element_count(const JsonTextValue& v) { return v.items.size(); }
const JsonTextValue& element(const JsonTextValue& v, std::size_t i) { return v.items[i]; }
template <class Visit>
bool for_each_member(const JsonTextValue& v, Visit&& visit) {
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    if (!visit(std::string_view(v.keys[i]), v.items[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Field values.

template <class V>
std::unexpected<std::string> type_error(const V& found, std::string_view expected) {
  return fail("invalid type: " + describe(found) + ", expected " + std::string(expected));
}

template <class V>
Result<void> read_text(const V& v, std::string& field) {
  const json& s = scalar_of(v);
  if (is_object(v) || is_array(v) || !s.is_string()) return type_error(v, "a string");
  field = s.get_ref<const std::string&>();
  return {};
}

// Null reads as absent.
template <class V>
Result<void> read_optional_text(const V& v, std::optional<std::string>& field) {
  if (!is_object(v) && !is_array(v) && scalar_of(v).is_null()) {
    field.reset();
    return {};
  }
  std::string text;
  if (auto ok = read_text(v, text); !ok) return ok;
  field = std::move(text);
  return {};
}

template <class V>
Result<void> read_boolean(const V& v, bool& field) {
  const json& b = scalar_of(v);
  if (is_object(v) || is_array(v) || !b.is_boolean()) return type_error(v, "a boolean");
  field = b.template get<bool>();
  return {};
}

template <class Record, class V>
Result<Record> read_record(const V& value);

template <class Record, class V>
Result<void> read_list(const V& v, std::vector<Record>& field) {
  if (!is_array(v)) return type_error(v, "a sequence");
  std::vector<Record> list;
  list.reserve(element_count(v));
  for (std::size_t i = 0; i < element_count(v); ++i) {
    auto record = read_record<Record>(element(v, i));
    if (!record) return fail(std::move(record.error()));
    list.push_back(std::move(*record));
  }
  field = std::move(list);
  return {};
}

// ---------------------------------------------------------------------------
// The three records: their keys in field order, which are required, and how
// the value of field `i` is read into a record.

template <class Record>
struct Schema;

template <>
struct Schema<Loadout> {
  static constexpr std::string_view kName = "struct Loadout";
  static constexpr std::array<std::string_view, 12> kKeys = {
      "id",   "name",  "note",   "agent",  "workdir",   "skills",
      "mcps", "model", "effort", "prompt", "skipPerms", "builtin"};
  static constexpr std::array<std::size_t, 3> kRequired = {0, 1, 3};

  template <class V>
  static Result<void> assign(Loadout& r, std::size_t i, const V& v) {
    switch (i) {
      case 0:
        return read_text(v, r.id);
      case 1:
        return read_text(v, r.name);
      case 2:
        return read_text(v, r.note);
      case 3:
        return read_text(v, r.agent);
      case 4:
        return read_text(v, r.workdir);
      case 5:
        return read_list(v, r.skills);
      case 6:
        return read_list(v, r.mcps);
      case 7:
        return read_optional_text(v, r.model);
      case 8:
        return read_optional_text(v, r.effort);
      case 9:
        return read_optional_text(v, r.prompt);
      case 10:
        return read_boolean(v, r.skip_perms);
      default:
        return read_boolean(v, r.builtin);
    }
  }
};

template <>
struct Schema<SkillRef> {
  static constexpr std::string_view kName = "struct SkillRef";
  static constexpr std::array<std::string_view, 4> kKeys = {"name", "scope", "plugin", "path"};
  static constexpr std::array<std::size_t, 2> kRequired = {0, 1};

  template <class V>
  static Result<void> assign(SkillRef& r, std::size_t i, const V& v) {
    switch (i) {
      case 0:
        return read_text(v, r.name);
      case 1:
        return read_text(v, r.scope);
      case 2:
        return read_optional_text(v, r.plugin);
      default:
        return read_text(v, r.path);
    }
  }
};

template <>
struct Schema<McpRef> {
  static constexpr std::string_view kName = "struct McpRef";
  static constexpr std::array<std::string_view, 3> kKeys = {"name", "scope", "sourcePath"};
  static constexpr std::array<std::size_t, 2> kRequired = {0, 1};

  template <class V>
  static Result<void> assign(McpRef& r, std::size_t i, const V& v) {
    switch (i) {
      case 0:
        return read_text(v, r.name);
      case 1:
        return read_text(v, r.scope);
      default:
        return read_text(v, r.source_path);
    }
  }
};

template <class Record>
std::optional<std::size_t> field_index(std::string_view key) {
  const auto& keys = Schema<Record>::kKeys;
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return std::nullopt;
  return static_cast<std::size_t>(it - keys.begin());
}

template <class Record, class V>
Result<Record> read_object(const V& value) {
  using S = Schema<Record>;
  Record record;
  std::array<bool, S::kKeys.size()> seen{};
  Result<void> status;
  for_each_member(value, [&](std::string_view key, const V& v) {
    const auto index = field_index<Record>(key);
    if (!index) return true;  // an unknown key is skipped with its value
    // A repeat fails before its value is looked at.
    if (seen[*index]) {
      status = fail("duplicate field `" + std::string(key) + "`");
      return false;
    }
    seen[*index] = true;
    status = S::assign(record, *index, v);
    return status.has_value();
  });
  if (!status) return fail(std::move(status.error()));
  for (std::size_t i : S::kRequired) {
    if (!seen[i]) return fail("missing field `" + std::string(S::kKeys[i]) + "`");
  }
  return record;
}

template <class Record, class V>
Result<Record> read_array(const V& value) {
  using S = Schema<Record>;
  constexpr std::size_t kFields = S::kKeys.size();
  Record record;
  const std::size_t length = element_count(value);
  for (std::size_t i = 0; i < std::min(length, kFields); ++i) {
    if (auto ok = S::assign(record, i, element(value, i)); !ok) return fail(std::move(ok.error()));
  }
  // A short array names the position of the first required field it lacks.
  for (std::size_t i : S::kRequired) {
    if (i >= length) {
      return fail("invalid length " + std::to_string(i) + ", expected " + std::string(S::kName) +
                  " with " + std::to_string(kFields) + " elements");
    }
  }
  if (length > kFields) {
    return fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
  }
  return record;
}

template <class Record, class V>
Result<Record> read_record(const V& value) {
  if (is_object(value)) return read_object<Record>(value);
  if (is_array(value)) return read_array<Record>(value);
  return type_error(value, Schema<Record>::kName);
}

// ---------------------------------------------------------------------------
// Writing: every key of a record, in field order.

ordered_json to_ordered_json(const std::optional<std::string>& text) {
  return text ? ordered_json(*text) : ordered_json(nullptr);
}

ordered_json to_ordered_json(const SkillRef& s) {
  ordered_json j = ordered_json::object();
  j["name"] = s.name;
  j["scope"] = s.scope;
  j["plugin"] = to_ordered_json(s.plugin);
  j["path"] = s.path;
  return j;
}

ordered_json to_ordered_json(const McpRef& m) {
  ordered_json j = ordered_json::object();
  j["name"] = m.name;
  j["scope"] = m.scope;
  j["sourcePath"] = m.source_path;
  return j;
}

ordered_json to_ordered_json(const Loadout& l) {
  ordered_json j = ordered_json::object();
  j["id"] = l.id;
  j["name"] = l.name;
  j["note"] = l.note;
  j["agent"] = l.agent;
  j["workdir"] = l.workdir;
  ordered_json skills = ordered_json::array();
  for (const SkillRef& s : l.skills) skills.push_back(to_ordered_json(s));
  j["skills"] = std::move(skills);
  ordered_json mcps = ordered_json::array();
  for (const McpRef& m : l.mcps) mcps.push_back(to_ordered_json(m));
  j["mcps"] = std::move(mcps);
  j["model"] = to_ordered_json(l.model);
  j["effort"] = to_ordered_json(l.effort);
  j["prompt"] = to_ordered_json(l.prompt);
  j["skipPerms"] = l.skip_perms;
  j["builtin"] = l.builtin;
  return j;
}

// The list is written one loadout at a time, so no second copy of the whole
// list is ever built beside the text. A loadout's pretty text moves two
// columns in to stand in the list: JSON texts hold no raw line feed, so
// every line feed in it starts a line.
std::string dump(const std::vector<Loadout>& loadouts, int indent) {
  if (loadouts.empty()) return "[]";
  const bool pretty = indent >= 0;
  std::string out = pretty ? "[\n  " : "[";
  bool first = true;
  for (const Loadout& l : loadouts) {
    if (!first) out += pretty ? ",\n  " : ",";
    first = false;
    // Texts read from JSON are valid UTF-8; one built elsewhere with a stray
    // byte is written with U+FFFD rather than failing the write.
    const std::string text =
        to_ordered_json(l).dump(indent, ' ', false, ordered_json::error_handler_t::replace);
    if (!pretty) {
      out += text;
      continue;
    }
    std::size_t start = 0;
    for (std::size_t feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1) {
      out.append(text, start, feed + 1 - start);
      out += "  ";
    }
    out.append(text, start);
  }
  out += pretty ? "\n]" : "]";
  return out;
}

}  // namespace

Result<Loadout> loadout_from_json(const json& value) { return read_record<Loadout>(value); }
Result<SkillRef> skill_ref_from_json(const json& value) { return read_record<SkillRef>(value); }
Result<McpRef> mcp_ref_from_json(const json& value) { return read_record<McpRef>(value); }

std::optional<std::size_t> loadout_field_index(std::string_view key) {
  return field_index<Loadout>(key);
}

Result<std::vector<Loadout>> loadouts_from_json_text(std::string_view text) {
  // The JSON reader would skip a byte-order mark; the profiles file must not
  // start with one.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("unexpected byte-order mark at the start");
  // A list, a loadout, its fields, a skill or server, its fields: nothing
  // deeper is ever read.
  // Each loadout is read from its own small tree as soon as it is complete,
  // so the file's loadouts are never all in memory twice.
  std::vector<Loadout> loadouts;
  auto root = read_json_text_elements(text, 4, [&](const JsonTextValue& element) -> Result<void> {
    auto record = read_record<Loadout>(element);
    if (!record) return fail(std::move(record.error()));
    loadouts.push_back(std::move(*record));
    return {};
  });
  if (!root) return fail(std::move(root.error()));
  if (!is_array(*root)) return type_error(*root, "a sequence");
  return loadouts;
}

std::string loadouts_to_json(const std::vector<Loadout>& loadouts) { return dump(loadouts, -1); }

std::string loadouts_to_pretty_json(const std::vector<Loadout>& loadouts) {
  return dump(loadouts, 2);
}

}  // namespace morvane
