// A small generic YAML value: what the front matter of a SKILL.md parses
// into. Plain scalars are resolved by the YAML 1.2 core schema.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::yaml {

enum class Kind { kNull, kBoolean, kNumber, kString, kSequence, kMapping, kTagged };

struct MapEntry;

struct Value {
  Kind kind = Kind::kNull;
  // A string's or a number's text as written; "true" or "false" for a
  // boolean; the tag of a tagged value, with its handle expanded
  // ("tag:yaml.org,2002:str" for "!!str", "!custom").
  std::string text;
  std::vector<Value> items;       // a sequence's items; a tagged value's one value
  std::vector<MapEntry> entries;  // a mapping's members, in document order

  bool operator==(const Value&) const = default;
};

struct MapEntry {
  Value key;
  Value value;

  bool operator==(const MapEntry&) const = default;
};

// The value under a tag, however often it is tagged.
const Value& untagged(const Value& value);

// The value of the first member of a mapping whose key is the string `key`
// (matched exactly); nothing when `map` is not a mapping or has no such key.
const Value* find(const Value& map, std::string_view key);

// Parses one YAML document. Nothing when the text is not a single well-formed
// document: a syntax error, more than one document, a mapping with a key
// repeated, a scalar that does not fit its core-schema tag ("!!int abc"),
// nesting deeper than 200 levels, or aliases that expand past a bound. An
// empty text is the null document.
std::optional<Value> parse(std::string_view text);

}  // namespace morvane::yaml
