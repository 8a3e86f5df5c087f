/*
 * Tests that both loadout readers, the parsed-value reader and the text reader, accept the same
 * records and give the same error texts. They may differ only in the order they visit keys and in
 * the text reader's refusal of repeated keys. Other tests check byte-exact field lookup and that
 * the profiles text must be one array with bounded nesting. Last, the compact and pretty writers
 * are checked against fixed texts, and seeded random loadouts must read back equal through both
 * readers.
 */
#include "profiles/loadout.h"

#include <gtest/gtest.h>

#include <random>

namespace morvane {
namespace {

using nlohmann::json;

// Reads one loadout through each reader: the parsed-value reader and the
// text reader (as the only element of a list).
Result<Loadout> read_value(std::string_view text) { return loadout_from_json(json::parse(text)); }
// Wraps the record as the only element of a list, so every text here goes through
// loadouts_from_json_text; on success exactly one loadout must come back.
Result<Loadout> read_text(std::string_view text) {
  auto list = loadouts_from_json_text("[" + std::string(text) + "]");
  if (!list) return fail(list.error());
  EXPECT_EQ(list->size(), 1u);
  return list->at(0);
}

// A successful read turns into "<read>", so comparing it with an expected error text fails with
// something readable.
std::string error_of(const Result<Loadout>& r) { return r ? "<read>" : r.error(); }

// The three required keys, so a case can add one faulty field and still reach the check for that
// field.
#define BASE R"("id":"a","name":"n","agent":"claude")"

TEST(LoadoutReaders, FailureTextsAreTheSameForBothReaders) {
  struct Case {
    const char* text;
    const char* error;
  };
  // For the array form, positions are assigned first, then a short array names the first required
  // index (0, 1 or 3) it lacks. For example, ["a","n"] has length 2, so index 3 is missing and the
  // text says "invalid length 3". A 13-element array assigns all 12 fields and only then fails on
  // its length.
  const Case cases[] = {
      {"{" BASE R"(,"skills":null})", "invalid type: null, expected a sequence"},
      {"{" BASE R"(,"skipPerms":null})", "invalid type: null, expected a boolean"},
      {"{" BASE R"(,"note":null})", "invalid type: null, expected a string"},
      {"{" BASE R"(,"builtin":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {"{" BASE R"(,"model":1.5})", "invalid type: floating point `1.5`, expected a string"},
      {"{" BASE R"(,"prompt":{}})", "invalid type: map, expected a string"},
      {"{" BASE R"(,"workdir":[]})", "invalid type: sequence, expected a string"},
      {"{" BASE R"(,"mcps":{}})", "invalid type: map, expected a sequence"},
      {R"({"id":7,"name":"n","agent":"claude"})", "invalid type: integer `7`, expected a string"},
      {R"({"Id":"a","name":"n","agent":"claude","skip_perms":5})", "missing field `id`"},
      {"{}", "missing field `id`"},
      {R"({"id":"a","agent":"claude"})", "missing field `name`"},
      {R"({"id":"a","name":"n"})", "missing field `agent`"},
      {R"({"name":"n","agent":"claude"})", "missing field `id`"},
      // A wrong type among present keys is reported before a missing field.
      {R"({"note":false})", "invalid type: boolean `false`, expected a string"},
      {"7", "invalid type: integer `7`, expected struct Loadout"},
      {"1.0", "invalid type: floating point `1.0`, expected struct Loadout"},
      {"-3", "invalid type: integer `-3`, expected struct Loadout"},
      {R"("x\ty")", R"(invalid type: string "x\ty", expected struct Loadout)"},
      {"null", "invalid type: null, expected struct Loadout"},
      {"true", "invalid type: boolean `true`, expected struct Loadout"},
      {"[]", "invalid length 0, expected struct Loadout with 12 elements"},
      {R"(["a"])", "invalid length 1, expected struct Loadout with 12 elements"},
      {R"(["a","n"])", "invalid length 3, expected struct Loadout with 12 elements"},
      {R"(["a","n",""])", "invalid length 3, expected struct Loadout with 12 elements"},
      {R"([null,"n","","claude"])", "invalid type: null, expected a string"},
      {R"(["a","n","","claude","",null])", "invalid type: null, expected a sequence"},
      {R"(["a","n","","claude","",[],[],null,null,null,0])",
       "invalid type: integer `0`, expected a boolean"},
      // The elements of the lists follow the same rules, in either form.
      {"{" BASE R"(,"skills":[7]})", "invalid type: integer `7`, expected struct SkillRef"},
      {"{" BASE R"(,"mcps":["x"]})", R"(invalid type: string "x", expected struct McpRef)"},
      {"{" BASE R"(,"skills":[{"name":"x"}]})", "missing field `scope`"},
      {"{" BASE R"(,"skills":[{"scope":"x"}]})", "missing field `name`"},
      {"{" BASE R"(,"skills":[["deep-research"]]})",
       "invalid length 1, expected struct SkillRef with 4 elements"},
      {"{" BASE R"(,"skills":[[]]})", "invalid length 0, expected struct SkillRef with 4 elements"},
      {"{" BASE R"(,"mcps":[["x"]]})", "invalid length 1, expected struct McpRef with 3 elements"},
      {"{" BASE R"(,"mcps":[{"name":"x","scope":"user","sourcePath":1}]})",
       "invalid type: integer `1`, expected a string"},
      {"{" BASE R"(,"skills":[["a","b",false]]})",
       "invalid type: boolean `false`, expected a string"},
      {"{" BASE R"(,"skills":[["a","b",null,"p","extra"]]})",
       "invalid length 5, expected fewer elements in array"},
      {"{" BASE R"(,"skills":[{"name":"a","scope":"b"},{"name":1,"scope":"b"}]})",
       "invalid type: integer `1`, expected a string"},
      {R"(["a","n","","claude","",[],[],null,null,null,false,false,7])",
       "invalid length 13, expected fewer elements in array"},
  };
  // Each case runs through both readers and must give the identical text.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(read_value(c.text)), c.error) << "value reader: " << c.text;
    EXPECT_EQ(error_of(read_text(c.text)), c.error) << "text reader: " << c.text;
  }
}

// The parsed object visits "agent", "id", "name" in byte order, so `id` fails first. The text
// reader visits `name` first, so 7 is reported.
TEST(LoadoutReaders, ValueReaderVisitsKeysInByteOrderTextReaderInTextOrder) {
  // "id" sorts before "name", but the text names "name" first.
  const char* text = R"({"name":7,"id":true,"agent":"claude"})";
  EXPECT_EQ(error_of(read_value(text)), "invalid type: boolean `true`, expected a string");
  EXPECT_EQ(error_of(read_text(text)), "invalid type: integer `7`, expected a string");
}

// Only the text reader is checked here, because a parsed object holds each key once and no repeat
// reaches the value reader.
TEST(LoadoutReaders, TextReaderRefusesRepeatedKeysBeforeLookingAtTheValue) {
  struct Case {
    const char* text;
    const char* error;
  };
  // In the last case, `id` fails on its type at its first occurrence, before the repeat is ever
  // seen.
  const Case cases[] = {
      {R"({"id":"a","id":7,"name":"n","agent":"claude"})", "duplicate field `id`"},
      {"{" BASE R"(,"model":null,"model":"x"})", "duplicate field `model`"},
      {"{" BASE R"(,"skills":[{"name":"a","scope":"b","name":"c"}]})", "duplicate field `name`"},
      // An error met earlier in the text wins.
      {R"({"id":1,"id":"a","name":"n","agent":"claude"})",
       "invalid type: integer `1`, expected a string"},
  };
  // Unknown keys are skipped before the duplicate check, so they may repeat freely.
  for (const auto& c : cases) EXPECT_EQ(error_of(read_text(c.text)), c.error) << c.text;
  // Unknown keys may repeat.
  EXPECT_TRUE(read_text("{" BASE R"(,"x":1,"x":2})"));
}

TEST(LoadoutReaders, ObjectFormReadsEveryFieldAndDefaults) {
  // Keys appear in reverse field order, plus an unknown key whose nested value is skipped. The
  // skills mix object and array form; the two-element array leaves `plugin` absent and `path`
  // empty.
  const char* full = R"({"builtin":true,"skipPerms":true,"prompt":"go","effort":"high",
      "model":"","mcps":[{"name":"gh","scope":"user","sourcePath":"/c.json"}],
      "skills":[{"name":"s","scope":"plugin","plugin":"p","path":"/s"},["deep-research","personal"]],
      "workdir":"/w","agent":"codex","note":"n","name":"N","id":"x","Unknown":{"a":[1,{}]}})";
  Loadout want{.id = "x",
               .name = "N",
               .note = "n",
               .agent = "codex",
               .workdir = "/w",
               .skills = {{"s", "plugin", "p", "/s"}, {"deep-research", "personal", {}, ""}},
               .mcps = {{"gh", "user", "/c.json"}},
               .model = "",
               .effort = "high",
               .prompt = "go",
               .skip_perms = true,
               .builtin = true};
  EXPECT_EQ(read_value(full).value(), want);
  EXPECT_EQ(read_text(full).value(), want);

  // Four texts that all read as this record: an absent key and a null optional are the same. An
  // array of length 4 reaches required index 3, and one of length 8 stops at the null `model`.
  const Loadout minimal{.id = "a", .name = "n", .agent = "claude"};
  for (const char* text : {"{" BASE "}", "{" BASE R"(,"model":null,"effort":null})",
                           R"(["a","n","","claude"])", R"(["a","n","","claude","",[],[],null])"}) {
    EXPECT_EQ(read_value(text).value(), minimal) << text;
    EXPECT_EQ(read_text(text).value(), minimal) << text;
  }
  // Present and empty stays distinct from absent.
  EXPECT_EQ(read_value("{" BASE R"(,"model":""})")->model, std::optional<std::string>(""));
  // Keys that differ from a field's only in case are skipped.
  EXPECT_EQ(read_value("{" BASE R"(,"Agent":"codex","SkipPerms":true})").value(), minimal);
}

// Array-form McpRef needs only indexes 0 and 1. "[1]" fails on type before length because
// positions are assigned first, and "{}" names `name`, the first required field.
TEST(LoadoutReaders, SmallerRecordsOnTheirOwn) {
  EXPECT_EQ(skill_ref_from_json(json::parse(R"(["a","b",null,"/p"])")).value(),
            (SkillRef{"a", "b", {}, "/p"}));
  EXPECT_EQ(skill_ref_from_json(json::parse(R"({"scope":"b","name":"a","plugin":"x"})")).value(),
            (SkillRef{"a", "b", "x", ""}));
  EXPECT_EQ(mcp_ref_from_json(json::parse(R"(["a","user"])")).value(), (McpRef{"a", "user", ""}));
  EXPECT_EQ(mcp_ref_from_json(json::parse("[1]")).error(),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(mcp_ref_from_json(json::parse("{}")).error(), "missing field `name`");
}

TEST(LoadoutFieldIndex, MatchesKeysByteForByte) {
  EXPECT_EQ(loadout_field_index("id"), 0u);
  EXPECT_EQ(loadout_field_index("agent"), 3u);
  EXPECT_EQ(loadout_field_index("skipPerms"), 10u);
  EXPECT_EQ(loadout_field_index("builtin"), 11u);
  // `sourcePath` is an McpRef key, not a Loadout key, so it has no index here.
  for (const char* key : {"Id", "skip_perms", " id", "id ", "", "sourcePath"}) {
    EXPECT_EQ(loadout_field_index(key), std::nullopt) << key;
  }
}

TEST(LoadoutsFromJsonText, TheTextMustBeOneArray) {
  EXPECT_EQ(loadouts_from_json_text(" \t\r\n[] \n").value(), std::vector<Loadout>{});
  EXPECT_EQ(loadouts_from_json_text("[{" BASE "},[\"b\",\"m\",\"\",\"codex\"]]")->size(), 2u);
  // Refused texts: empty, a leading byte-order mark, a comma after the array, a trailing comma
  // inside it, two arrays, trailing junk, a form feed (not JSON whitespace), an unclosed array, a
  // non-array root, invalid UTF-8, and a comment.
  for (const char* text : {"", "\xEF\xBB\xBF[]", "[],", "[{" BASE "},]", "[] []", "[]x", "\f[]",
                           "[", "{}", "7", "null", "[\"\xFF\"]", "[] // c"}) {
    EXPECT_FALSE(loadouts_from_json_text(text)) << text;
  }
  // A non-array root comes back by kind alone, so the error names it "map".
  EXPECT_EQ(loadouts_from_json_text("{}").error(), "invalid type: map, expected a sequence");
}

TEST(LoadoutsFromJsonText, NestingIsBoundedAndReadWithoutRecursion) {
  // Under the unknown key, 120 levels plus the list and the object make 122, within the bound of
  // 128, and everything below the kept depth is dropped. Under `skills`, the inner array sits
  // inside four containers, so it is kept empty but still a sequence where a string is wanted.
  const std::string deep = std::string(120, '[') + std::string(120, ']');
  // Skipped under an unknown key...
  EXPECT_TRUE(loadouts_from_json_text("[{" BASE ",\"x\":" + deep + "}]"));
  // ...and met where a text is wanted.
  EXPECT_EQ(loadouts_from_json_text("[{" BASE ",\"skills\":[[" + deep + "]]}]").error(),
            "invalid type: sequence, expected a string");
  // Deeper than any JSON the program reads: refused wherever it stands.
  const std::string deeper = std::string(200000, '[') + std::string(200000, ']');
  // The nesting bound of 128 applies even under an unknown key whose value would otherwise just be
  // skipped.
  EXPECT_EQ(loadouts_from_json_text("[{" BASE ",\"x\":" + deeper + "}]").error(),
            "nested deeper than 128 levels");
}

TEST(LoadoutWriters, CompactAndPrettyForms) {
  // `note` holds a quote, a backslash, a tab, two control bytes, a slash, a non-ASCII letter and
  // DEL, each written differently.
  const Loadout l{.id = "i",
                  .name = "n",
                  .note = "q\"b\\t\tc\x01\x1f/é\x7f",
                  .agent = "claude",
                  .skills = {{"s", "plugin", "p", ""}},
                  .mcps = {{"m", "user", "/x"}},
                  .model = "",
                  .skip_perms = true};
  EXPECT_EQ(loadouts_to_json({l}),
            R"([{"id":"i","name":"n","note":"q\"b\\t\tc\u0001\u001f/é)"
            "\x7f"
            R"(","agent":"claude","workdir":"","skills":[{"name":"s","scope":"plugin",)"
            R"("plugin":"p","path":""}],"mcps":[{"name":"m","scope":"user","sourcePath":"/x"}],)"
            R"("model":"","effort":null,"prompt":null,"skipPerms":true,"builtin":false}])");
  // An empty list is "[]" in both forms, with no line break inside.
  EXPECT_EQ(loadouts_to_json({}), "[]");
  EXPECT_EQ(loadouts_to_pretty_json({}), "[]");
  // The loadout's own lines move two columns in, absent optionals are written as null, and no line
  // feed follows the closing bracket.
  const std::string pretty = loadouts_to_pretty_json({Loadout{.id = "i", .name = "n"}});
  EXPECT_EQ(pretty,
            "[\n  {\n    \"id\": \"i\",\n    \"name\": \"n\",\n    \"note\": \"\",\n"
            "    \"agent\": \"\",\n    \"workdir\": \"\",\n    \"skills\": [],\n"
            "    \"mcps\": [],\n    \"model\": null,\n    \"effort\": null,\n"
            "    \"prompt\": null,\n    \"skipPerms\": false,\n    \"builtin\": false\n  }\n]");
  // Reading and writing once puts the keys into field order and drops unknown keys.
  EXPECT_EQ(
      loadouts_to_json(*loadouts_from_json_text(R"([{"agent":"a","x":1,"name":"n","id":"i"}])")),
      loadouts_to_json({Loadout{.id = "i", .name = "n", .agent = "a"}}));
}

// Random texts drawn from the characters that need care when written.
std::string random_text(std::mt19937& rng) {
  // Pieces chosen to need care when written: JSON escapes, control bytes, multi-byte UTF-8, U+2028
  // and JSON punctuation.
  static const char* const kPieces[] = {"a",  "Z",    " ",  "\"",     "\\",   "/",    "\t", "\n",
                                        "\r", "\b",   "\f", "\x01",   "\x1f", "\x7f", "é",  "ß",
                                        "Σ",  "日本", "😀",  "\u2028", "{",    "]",    ",",  ":"};
  // Zero pieces is possible, so empty texts are covered too.
  std::uniform_int_distribution<std::size_t> length(0, 12);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string s;
  for (std::size_t n = length(rng); n > 0; --n) s += kPieces[piece(rng)];
  return s;
}

std::optional<std::string> random_optional(std::mt19937& rng) {
  // About one draw in three leaves the optional absent, so null is written and read back as well.
  if (rng() % 3 == 0) return std::nullopt;
  return random_text(rng);
}

TEST(LoadoutWriters, RandomLoadoutsReadBackEqual) {
  // A fixed seed makes any failing round reproducible.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 200; ++round) {
    // Zero to three loadouts, so the empty-list "[]" path is exercised as well.
    std::vector<Loadout> list(rng() % 4);
    for (Loadout& l : list) {
      // Fields are given in declaration order. Elements of a braced list are evaluated left to
      // right, so the draws from rng happen in a fixed order.
      l = {random_text(rng),
           random_text(rng),
           random_text(rng),
           random_text(rng),
           random_text(rng),
           {},
           {},
           random_optional(rng),
           random_optional(rng),
           random_optional(rng),
           rng() % 2 == 0,
           rng() % 2 == 0};
      for (auto n = rng() % 3; n > 0; --n) {
        l.skills.push_back(
            {random_text(rng), random_text(rng), random_optional(rng), random_text(rng)});
      }
      for (auto n = rng() % 3; n > 0; --n) {
        l.mcps.push_back({random_text(rng), random_text(rng), random_text(rng)});
      }
    }
    // The pretty form must read back equal through the text reader.
    EXPECT_EQ(loadouts_from_json_text(loadouts_to_pretty_json(list)).value(), list);
    const std::string compact = loadouts_to_json(list);
    EXPECT_EQ(loadouts_from_json_text(compact).value(), list);
    // The compact text is parsed once, and each element goes through the value reader, so both
    // readers are checked against the same list.
    const json parsed = json::parse(compact);
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(loadout_from_json(parsed[i]).value(), list[i]);
    }
  }
}

}  // namespace
}  // namespace morvane
