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
  auto tree = read_json_text_tree(R"([{"k":[1]},2])", 1);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->items.size(), 2u);
  EXPECT_EQ(tree->items[0].kind, Kind::kObject);
  EXPECT_TRUE(tree->items[0].keys.empty());
  EXPECT_TRUE(tree->items[0].items.empty());
  EXPECT_EQ(tree->items[1].scalar, 2);
}

TEST(JsonTextTree, RefusesAnythingButOneValue) {
  for (const char* text : {"", "[] []", "[1,]", "{\"a\"}", "[\"\xC3\"]", "nul"}) {
    EXPECT_FALSE(read_json_text_tree(text, 4)) << text;
  }
  EXPECT_EQ(read_json_text_tree("[1,]", 4).error(),
            "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; "
            "expected '[', '{', or a literal");
}

TEST(JsonTextTree, RefusesNestingPastTheCommonBound) {
  EXPECT_TRUE(read_json_text_tree(std::string(128, '[') + std::string(128, ']'), 4));
  EXPECT_EQ(read_json_text_tree(std::string(129, '[') + std::string(129, ']'), 4).error(),
            "nested deeper than 128 levels");
}

}  // namespace
}  // namespace morvane
