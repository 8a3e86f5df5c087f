/*
 * Tests for the order-keeping JSON text reader and its element-by-element variant. They check that
 * member order and repeated keys survive, and that containers past the kept depth come back empty
 * but keep their kind. They also check that malformed or over-nested text is refused with the
 * reader's message, and that the first error from the sink ends the hand-off.
 */
#include "profiles/json_text_tree.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = JsonTextValue::Kind;

TEST(JsonTextTree, KeepsMemberOrderAndRepeats) {
  auto tree = read_json_text_tree(R"( {"b":1,"a":[true],"b":"x"} )", 4);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->kind, Kind::kObject);
  EXPECT_EQ(tree->keys, (std::vector<std::string>{"b", "a", "b"}));
  ASSERT_EQ(tree->items.size(), 3u);
  EXPECT_EQ(tree->items[0].scalar, 1);
  EXPECT_EQ(tree->items[1].kind, Kind::kArray);
  EXPECT_EQ(tree->items[1].items.at(0).scalar, true);
  EXPECT_EQ(tree->items[2].scalar, "x");
}

TEST(JsonTextTree, DropsWhatLiesBelowTheKeptDepth) {
  // With kept_depth 1 the object at index 0 sits inside one container, so it is kept empty: its
  // member `k` lies inside two containers and is dropped. The scalar 2 beside it is kept.
  auto tree = read_json_text_tree(R"([{"k":[1]},2])", 1);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->items.size(), 2u);
  EXPECT_EQ(tree->items[0].kind, Kind::kObject);
  EXPECT_TRUE(tree->items[0].keys.empty());
  EXPECT_TRUE(tree->items[0].items.empty());
  EXPECT_EQ(tree->items[1].scalar, 2);
}

TEST(JsonTextTree, RefusesAnythingButOneValue) {
  // Refused in turn: no value, two values, a trailing comma, a key with no value, a string that is
  // not valid UTF-8, and a cut-off literal.
  for (const char* text : {"", "[] []", "[1,]", "{\"a\"}", "[\"\xC3\"]", "nul"}) {
    EXPECT_FALSE(read_json_text_tree(text, 4)) << text;
  }
  // Column 4 is the `]` that follows the trailing comma in `[1,]`.
  EXPECT_EQ(read_json_text_tree("[1,]", 4).error(),
            "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; "
            "expected '[', '{', or a literal");
}

TEST(JsonTextTree, RefusesNestingPastTheCommonBound) {
  // The nesting bound is separate from the kept depth: 128 levels parse even though only 4 are
  // kept, and one level more is refused.
  EXPECT_TRUE(read_json_text_tree(std::string(128, '[') + std::string(128, ']'), 4));
  EXPECT_EQ(read_json_text_tree(std::string(129, '[') + std::string(129, ']'), 4).error(),
            "nested deeper than 128 levels");
}

// Elements of a top-level array come one at a time, whole down to the kept
// depth, in order; none stays in the answer.
TEST(JsonTextElements, HandsOnEachElementOfTheArray) {
  std::vector<JsonTextValue> seen;
  const auto keep = [&](const JsonTextValue& e) -> Result<void> {
    seen.push_back(e);
    return {};
  };
  // With kept_depth 3, counted from the outer array, the scalar 1 inside three containers is kept.
  // The object {"d":2} is exactly three containers deep, so it comes back empty.
  auto root = read_json_text_elements(R"([{"k":[1,{"d":2}]}, 7, [], "s"])", 3, keep);
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root->kind, Kind::kArray);
  // Elements go to the sink, so the root keeps its kind but holds none of them.
  EXPECT_TRUE(root->items.empty());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].keys, (std::vector<std::string>{"k"}));
  ASSERT_EQ(seen[0].items.at(0).items.size(), 2u);
  EXPECT_EQ(seen[0].items[0].items[0].scalar, 1);
  EXPECT_TRUE(seen[0].items[0].items[1].items.empty()) << "below the kept depth";
  EXPECT_EQ(seen[1].scalar, 7);
  EXPECT_EQ(seen[2].kind, Kind::kArray);
  EXPECT_EQ(seen[3].scalar, "s");

  // Anything but an array is answered by its kind alone.
  seen.clear();
  auto object = read_json_text_elements(R"({"a":[1,2]})", 4, keep);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->kind, Kind::kObject);
  EXPECT_TRUE(object->items.empty());
  // A scalar root comes back with its value, and for any root that is not an array the sink is
  // never called.
  EXPECT_EQ(read_json_text_elements("3", 4, keep)->scalar, 3);
  EXPECT_TRUE(seen.empty());
}

// The first element refused ends the handing on; a malformed text still
// answers the reader's message, wherever the fault lies.
TEST(JsonTextElements, TheFirstRefusalOrTheSyntaxErrorIsTheAnswer) {
  int calls = 0;
  const auto refuse_second = [&](const JsonTextValue& e) -> Result<void> {
    ++calls;
    if (e.scalar == 2) return fail("two");
    if (e.scalar == 3) return fail("three");
    return {};
  };
  // The refusal of 2 stops the hand-off after two calls; 3 is still parsed, but its "three" is
  // never produced.
  EXPECT_EQ(read_json_text_elements("[1,2,3,4]", 4, refuse_second).error(), "two");
  EXPECT_EQ(calls, 2);
  // The sink refuses 2 again, but the trailing comma makes the reader's message the answer
  // instead.
  EXPECT_EQ(read_json_text_elements("[1,2,3,]", 4, refuse_second).error(),
            "parse error at line 1, column 8: syntax error while parsing value - unexpected ']'; "
            "expected '[', '{', or a literal");
}

}  // namespace
}  // namespace morvane
