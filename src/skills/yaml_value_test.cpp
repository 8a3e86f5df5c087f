/*
 * Tests the YAML value parser by parsing small documents, mostly one-member mappings "k: …", then
 * looking the value up with find and checking its kind or text. Two tables cover how plain, quoted
 * and tagged scalars resolve. The other tests cover collections, block scalars, anchors and
 * aliases, rejected documents, the nesting and alias-expansion bounds, and exact string-key
 * lookup.
 */
#include "skills/yaml_value.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::yaml {
namespace {

// One table row: a scalar as written, and the kind it should resolve to, under its tag when it has
// one.
struct ScalarCase {
  std::string_view source;  // a YAML value after "k: "
  Kind kind;
};

// Plain scalars under the core schema; quoted ones are always strings.
constexpr ScalarCase kScalars[] = {
    {"true", Kind::kBoolean},  {"False", Kind::kBoolean},    {"TRUE", Kind::kBoolean},
    {"yes", Kind::kString},    {"no", Kind::kString},        {"on", Kind::kString},
    {"null", Kind::kNull},     {"~", Kind::kNull},           {"", Kind::kNull},
    {"NULL", Kind::kNull},     {"nil", Kind::kString},       {"123", Kind::kNumber},
    {"-7", Kind::kNumber},     {"+3", Kind::kNumber},        {"0o17", Kind::kNumber},
    {"0x1F", Kind::kNumber},   {"0x", Kind::kString},        {"0o8", Kind::kString},
    {"1.5", Kind::kNumber},    {".5", Kind::kNumber},        {"5.", Kind::kNumber},
    {"1e3", Kind::kNumber},    {"1.2E-3", Kind::kNumber},    {"1e", Kind::kString},
    {".", Kind::kString},      {"-.inf", Kind::kNumber},     {".NaN", Kind::kNumber},
    {"-.nan", Kind::kString},  {"1_000", Kind::kString},     {"12:30", Kind::kString},
    {"'true'", Kind::kString}, {"\"123\"", Kind::kString},   {"'~'", Kind::kString},
    {"\"\"", Kind::kString},   {"Read Grep", Kind::kString},
};

// Each row becomes the value of key k, and every assertion streams the source, so a failure names
// the row that caused it.
TEST(YamlParse, CoreSchemaResolvesPlainScalarsOnly) {
  for (const auto& c : kScalars) {
    const auto doc = parse("k: " + std::string(c.source));
    ASSERT_TRUE(doc) << c.source;
    const Value* v = find(*doc, "k");
    ASSERT_NE(v, nullptr) << c.source;
    EXPECT_EQ(v->kind, c.kind) << c.source;
  }
}

TEST(YamlParse, CollectionsTagsAndBlockScalars) {
  const auto doc = parse(
      "seq: [a, 1, [b]]\n"
      "map: {x: 1}\n"
      "tagged: !custom 42\n"
      "twice: !!str quoted\n"
      "folded: >\n  one\n  two\n"
      "literal: |\n  one\n  two\n");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->kind, Kind::kMapping);
  const Value* seq = find(*doc, "seq");
  ASSERT_EQ(seq->kind, Kind::kSequence);
  ASSERT_EQ(seq->items.size(), 3u);
  EXPECT_EQ(seq->items[1].kind, Kind::kNumber);
  EXPECT_EQ(seq->items[2].kind, Kind::kSequence);
  EXPECT_EQ(find(*doc, "map")->entries.size(), 1u);
  const Value* tagged = find(*doc, "tagged");
  // !custom is not a core-schema tag, so the value is wrapped as a tagged value whose text is the
  // tag as written, while 42 under it still resolves as a plain number.
  ASSERT_EQ(tagged->kind, Kind::kTagged);
  EXPECT_EQ(tagged->text, "!custom");
  EXPECT_EQ(untagged(*tagged).kind, Kind::kNumber);
  // !!str also wraps the value, and untagged removes the wrapper to reach the string.
  EXPECT_EQ(untagged(*find(*doc, "twice")).text, "quoted");
  // The folded block joins its two lines with a space and keeps one final newline, giving "one
  // two\n". The literal block below keeps the inner line break as well.
  EXPECT_EQ(find(*doc, "folded")->text, "one two\n");
  EXPECT_EQ(find(*doc, "literal")->text, "one\ntwo\n");
}

// A tag of the core schema decides a scalar's kind; other tags leave it to
// the schema's resolution.
TEST(YamlParse, TaggedScalarsTakeTheirTagsKind) {
  // Every row must come back wrapped. Under the wrapper, a core tag sets the kind and "!" makes a
  // string. Under !x the plain or quoted resolution stands, so "!x 12" is a number but "!x '12'"
  // is a string.
  constexpr ScalarCase kTagged[] = {
      {"!!str 123", Kind::kString},      {"!!str true", Kind::kString},
      {"!!str", Kind::kString},          {"! 12", Kind::kString},
      {"!!int \"12\"", Kind::kNumber},   {"!!float '1.5'", Kind::kNumber},
      {"!!bool 'true'", Kind::kBoolean}, {"!!null ''", Kind::kNull},
      {"!x 12", Kind::kNumber},          {"!x '12'", Kind::kString},
      {"!x yes", Kind::kString},
  };
  for (const auto& c : kTagged) {
    const auto doc = parse("k: " + std::string(c.source));
    ASSERT_TRUE(doc) << c.source;
    const Value* v = find(*doc, "k");
    ASSERT_NE(v, nullptr) << c.source;
    EXPECT_EQ(v->kind, Kind::kTagged) << c.source;
    EXPECT_EQ(untagged(*v).kind, c.kind) << c.source;
  }
  // The wrapper holds the expanded tag, and the inner text keeps 0x1F as written, although
  // untagged it would resolve as a number.
  EXPECT_EQ(find(*parse("k: !!str 0x1F"), "k")->text, "tag:yaml.org,2002:str");
  EXPECT_EQ(untagged(*find(*parse("k: !!str 0x1F"), "k")).text, "0x1F");
  // Text that does not fit its core tag rejects the whole document instead of falling back to a
  // string; "yes" is not a core boolean.
  for (const std::string_view bad : {"k: !!int abc", "k: !!bool yes", "k: !!null x"}) {
    EXPECT_FALSE(parse(bad)) << bad;
  }
}

TEST(YamlParse, AnchorsAndAliasesCopyTheValue) {
  const auto doc = parse("a: &x hello\nb: *x\n");
  ASSERT_TRUE(doc);
  // The alias copies the anchored scalar, so b holds the same text as a.
  EXPECT_EQ(find(*doc, "b")->text, "hello");
  // An alias to an anchor that is not yet complete, or unknown, is rejected.
  EXPECT_FALSE(parse("a: &x [*x]\n"));
  EXPECT_FALSE(parse("a: *nowhere\n"));
}

TEST(YamlParse, RejectsWhatIsNotOneWellFormedDocument) {
  const std::string_view bad[] = {
      "description: Use when: the user asks",  // ": " inside a plain value
      "name: a\nname: b\n",                    // a repeated key
      "a: [1, 2\n",
      "a: 1\n---\nb: 2\n",  // two documents
      "\ta: 1\n",
      "a: 'open\n",
  };
  for (const auto text : bad) EXPECT_FALSE(parse(text)) << text;
  // Empty or whitespace-only text is not an error. No root is ever attached, so take_root returns
  // a default Value, whose kind is null.
  const auto empty = parse("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->kind, Kind::kNull);
  EXPECT_EQ(parse("\n  \n")->kind, Kind::kNull);
}

TEST(YamlParse, BoundsNestingAndAliasExpansion) {
  // 150 nested sequences stay under the depth bound of 200. With 100000, the open that would push
  // a 201st frame fails, so the document is rejected.
  EXPECT_TRUE(parse(std::string(150, '[') + std::string(150, ']')));
  EXPECT_FALSE(parse(std::string(100000, '[') + std::string(100000, ']')));
  // Each level doubles the previous one: a billion nodes if expanded whole.
  std::string laughs = "a0: &a0 [x, x]\n";
  // Level i is a two-item sequence of aliases to level i-1, so a full copy of a29 would hold about
  // 2^30 nodes. The charged footprints pass 100000 nodes long before a29 is reached.
  for (int i = 1; i < 30; ++i) {
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" +
              std::to_string(i - 1) + ", *a" + std::to_string(i - 1) + "]\n";
  }
  EXPECT_FALSE(parse(laughs));
  // Few nodes, many bytes: one long string repeated by aliases.
  const std::string text = "s: &s \"" + std::string(100000, 'x') + "\"\n";
  // Each alias of s charges one node and 100000 bytes. The anchor plus three copies come to about
  // 400000 bytes, far under the 8 MiB bound, and each copy keeps the whole text.
  std::string few = text + "l: [*s, *s, *s]\n";
  EXPECT_EQ(find(*parse(few), "l")->items.at(2).text.size(), 100000u);
  std::string many = text + "l: [*s";
  // 3001 aliases would charge about 300 million bytes. With the anchor, the byte bound is passed
  // after about 83 aliases, while the node count stays tiny.
  for (int i = 0; i < 3000; ++i) many += ", *s";
  EXPECT_FALSE(parse(many + "]\n"));
}

TEST(YamlFind, MatchesStringKeysExactly) {
  // find matches only keys of string kind, and matches their text case-sensitively. A quoted key
  // is a string just as a plain one is.
  const auto doc = parse("Name: A\nname: b\n1: one\n\"quoted\": q\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(find(*doc, "name")->text, "b");
  EXPECT_EQ(find(*doc, "quoted")->text, "q");
  EXPECT_EQ(find(*doc, "1"), nullptr);  // a number key is not the string "1"
  EXPECT_EQ(find(*doc, "nam"), nullptr);
  // A sequence root is not a mapping, so find returns null without looking at the items.
  EXPECT_EQ(find(*parse("[a]"), "a"), nullptr);
}

}  // namespace
}  // namespace morvane::yaml
