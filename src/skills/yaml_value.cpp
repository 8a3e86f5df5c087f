#include "skills/yaml_value.h"

#include <yaml.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace morvane::yaml {
namespace {

// Bounds that keep a hostile document from exhausting the stack (values are
// destroyed and compared recursively) or memory (anchors and aliases copy
// their value). Copies are counted in nodes and in the bytes of their texts:
// a few thousand aliases of one long string are as costly as a billion
// nodes. Both bounds lie far above what a front matter of a megabyte needs.
constexpr std::size_t kMaxDepth = 200;
constexpr std::size_t kMaxCopiedNodes = 100000;
constexpr std::size_t kMaxCopiedBytes = std::size_t{8} << 20;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// True when all of `s` from `i` on satisfies `pred`, and there is at least one.
template <class Pred>
bool all_from(std::string_view s, std::size_t i, Pred pred) {
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!pred(s[i])) return false;
  }
  return true;
}

// [-+]? ( \.[0-9]+ | [0-9]+ ( \.[0-9]* )? ) ( [eE] [-+]? [0-9]+ )?, the
// decimal ints included.
bool is_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t int_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits == 0 && frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (!all_from(s, i, is_digit)) return false;
    return true;
  }
  return i == s.size();
}

bool is_core_number(std::string_view s) {
  if (is_decimal(s)) return true;
  if (s.starts_with("0o")) return all_from(s, 2, is_octal);
  if (s.starts_with("0x")) return all_from(s, 2, is_hex);
  std::string_view rest = s;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
  if (rest == ".inf" || rest == ".Inf" || rest == ".INF") return true;
  return s == ".nan" || s == ".NaN" || s == ".NAN";
}

// A plain scalar under the YAML 1.2 core schema: only the spellings of true
// and false are booleans, so "yes" and "no" stay strings.
Value resolve_plain(std::string_view s) {
  Value v;
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") {
    v.kind = Kind::kNull;
  } else if (s == "true" || s == "True" || s == "TRUE") {
    v.kind = Kind::kBoolean;
    v.text = "true";
  } else if (s == "false" || s == "False" || s == "FALSE") {
    v.kind = Kind::kBoolean;
    v.text = "false";
  } else {
    v.kind = is_core_number(s) ? Kind::kNumber : Kind::kString;
    v.text = s;
  }
  return v;
}

Value scalar(Kind kind, std::string_view text) {
  Value v;
  v.kind = kind;
  v.text = text;
  return v;
}

// A scalar's value. Untagged, a plain scalar is resolved by the core schema
// and a quoted or block one is a string. A tag of the core schema decides the
// kind itself, so "!!str 123" is a string, and the text must fit it; the
// non-specific tag "!" makes a string; any other tag leaves the scalar as if
// untagged. Nothing when the text does not fit its tag.
std::optional<Value> resolve_scalar(std::string_view text, std::string_view tag, bool plain) {
  constexpr std::string_view kCore = "tag:yaml.org,2002:";
  if (tag == "!") return scalar(Kind::kString, text);
  const Value untagged_value = plain ? resolve_plain(text) : scalar(Kind::kString, text);
  if (!tag.starts_with(kCore)) return untagged_value;
  const std::string_view name = tag.substr(kCore.size());
  if (name == "str") return scalar(Kind::kString, text);
  if (name == "int" || name == "float") {
    if (!is_core_number(text)) return std::nullopt;
    return scalar(Kind::kNumber, text);
  }
  if (name == "bool" || name == "null") {
    Value v = resolve_plain(text);
    if (v.kind != (name == "bool" ? Kind::kBoolean : Kind::kNull)) return std::nullopt;
    return v;
  }
  return untagged_value;
}

// What a copy of a value costs: its nodes and the bytes of their texts.
struct Footprint {
  std::size_t nodes = 0;
  std::size_t bytes = 0;

  Footprint& operator+=(const Footprint& other) {
    nodes += other.nodes;
    bytes += other.bytes;
    return *this;
  }
};

Footprint footprint(const Value& v) {
  Footprint f{1, v.text.size()};
  for (const Value& item : v.items) f += footprint(item);
  for (const MapEntry& e : v.entries) {
    f += footprint(e.key);
    f += footprint(e.value);
  }
  return f;
}

// The identity of a scalar key, for finding repeated keys; nothing for a
// key that is a collection or tagged, which are not checked.
std::optional<std::string> scalar_key(const Value& key) {
  switch (key.kind) {
    case Kind::kNull:
    case Kind::kBoolean:
    case Kind::kNumber:
    case Kind::kString:
      return std::string(1, static_cast<char>('0' + static_cast<int>(key.kind))) + key.text;
    default:
      return std::nullopt;
  }
}

std::string_view c_text(const yaml_char_t* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

// A collection being built, with what its completion needs.
struct Frame {
  Value value;
  std::string tag;
  std::string anchor;
  std::optional<Value> pending_key;  // a mapping's key waiting for its value
  std::unordered_set<std::string> keys;
};

class Builder {
 public:
  // Feeds one event; false when the document must be rejected.
  bool on_event(const yaml_event_t& event) {
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        return ++documents_ == 1;
      case YAML_SCALAR_EVENT: {
        const auto& s = event.data.scalar;
        const std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
        std::optional<Value> v =
            resolve_scalar(text, c_text(s.tag), s.style == YAML_PLAIN_SCALAR_STYLE);
        if (!v) return false;
        return complete(std::move(*v), c_text(s.tag), c_text(s.anchor));
      }
      case YAML_SEQUENCE_START_EVENT:
        return open(Kind::kSequence, c_text(event.data.sequence_start.tag),
                    c_text(event.data.sequence_start.anchor));
      case YAML_MAPPING_START_EVENT:
        return open(Kind::kMapping, c_text(event.data.mapping_start.tag),
                    c_text(event.data.mapping_start.anchor));
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        if (stack_.empty()) return false;
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        return complete(std::move(frame.value), frame.tag, frame.anchor);
      }
      case YAML_ALIAS_EVENT: {
        const auto it = anchors_.find(std::string(c_text(event.data.alias.anchor)));
        if (it == anchors_.end()) return false;
        if (!charge(it->second.cost)) return false;
        return attach(Value(it->second.value));
      }
      default:
        return true;
    }
  }

  Value take_root() { return std::move(root_).value_or(Value{}); }

 private:
  bool open(Kind kind, std::string_view tag, std::string_view anchor) {
    if (stack_.size() >= kMaxDepth) return false;
    Frame frame;
    frame.value.kind = kind;
    frame.tag = tag;
    frame.anchor = anchor;
    stack_.push_back(std::move(frame));
    return true;
  }

  // A finished node: wrapped in its tag, remembered under its anchor, and
  // placed into its parent.
  bool complete(Value v, std::string_view tag, std::string_view anchor) {
    if (!tag.empty()) {
      Value tagged;
      tagged.kind = Kind::kTagged;
      tagged.text = tag;
      tagged.items.push_back(std::move(v));
      v = std::move(tagged);
    }
    if (!anchor.empty()) {
      const Footprint cost = footprint(v);
      if (!charge(cost)) return false;
      anchors_[std::string(anchor)] = Anchored{v, cost};
    }
    return attach(std::move(v));
  }

  // Adds a copy's cost to the document's; false once past a bound.
  bool charge(const Footprint& cost) {
    copied_ += cost;
    return copied_.nodes <= kMaxCopiedNodes && copied_.bytes <= kMaxCopiedBytes;
  }

  bool attach(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& parent = stack_.back();
    if (parent.value.kind == Kind::kSequence) {
      parent.value.items.push_back(std::move(v));
      return true;
    }
    if (!parent.pending_key) {
      if (auto id = scalar_key(v); id && !parent.keys.insert(std::move(*id)).second) return false;
      parent.pending_key = std::move(v);
      return true;
    }
    parent.value.entries.push_back(MapEntry{std::move(*parent.pending_key), std::move(v)});
    parent.pending_key.reset();
    return true;
  }

  std::vector<Frame> stack_;
  std::optional<Value> root_;
  struct Anchored {
    Value value;
    Footprint cost;
  };
  std::unordered_map<std::string, Anchored> anchors_;
  Footprint copied_;
  int documents_ = 0;
};

struct ParserDeleter {
  void operator()(yaml_parser_t* p) const {
    yaml_parser_delete(p);
    delete p;
  }
};

}  // namespace

const Value& untagged(const Value& value) {
  const Value* v = &value;
  while (v->kind == Kind::kTagged && !v->items.empty()) v = &v->items.front();
  return *v;
}

const Value* find(const Value& map, std::string_view key) {
  if (map.kind != Kind::kMapping) return nullptr;
  for (const MapEntry& e : map.entries) {
    if (e.key.kind == Kind::kString && e.key.text == key) return &e.value;
  }
  return nullptr;
}

std::optional<Value> parse(std::string_view text) {
  std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t);
  if (yaml_parser_initialize(parser.get()) == 0) {
    delete parser.release();
    return std::nullopt;
  }
  yaml_parser_set_encoding(parser.get(), YAML_UTF8_ENCODING);
  yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  Builder builder;
  for (;;) {
    yaml_event_t event;
    if (yaml_parser_parse(parser.get(), &event) == 0) return std::nullopt;
    const bool ok = builder.on_event(event);
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    if (!ok) return std::nullopt;
    if (end) break;
  }
  return builder.take_root();
}

}  // namespace morvane::yaml
