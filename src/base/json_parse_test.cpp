#include "base/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ParseJson, NestingUpToTheBoundOnly) {
  EXPECT_TRUE(parse_json(nested(MAX_JSON_DEPTH, '[', ']')));
  EXPECT_FALSE(parse_json(nested(MAX_JSON_DEPTH + 1, '[', ']')));
  std::string objects;
  for (std::size_t i = 0; i < MAX_JSON_DEPTH; ++i) objects += "{\"a\":";
  EXPECT_TRUE(parse_json(objects + "1" + std::string(MAX_JSON_DEPTH, '}')));
  EXPECT_FALSE(parse_json(objects + "[]" + std::string(MAX_JSON_DEPTH, '}')));
  // Deep and unterminated, as a hostile file would be: refused, not walked.
  EXPECT_FALSE(parse_json("{\"mcpServers\":{\"evil\":" + nested(100000, '[', ']') + "}}"));
  EXPECT_FALSE(parse_json(std::string(1 << 20, '[')));
}

// Brackets inside strings are text, not nesting; an escaped quote does not
// end a string, an escaped backslash before a quote does.
TEST(ParseJson, BracketsInStringsDoNotCount) {
  const std::string deep_text = std::string(MAX_JSON_DEPTH * 2, '[');
  EXPECT_TRUE(parse_json(R"({"a":")" + deep_text + R"("})"));
  EXPECT_TRUE(parse_json(R"(["\")" + deep_text + R"(",1])"));
  const auto value = parse_json(R"(["\"[[", "{\\\\", {"k]": "}}"}])");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)[0], "\"[[");
  EXPECT_EQ((*value)[2]["k]"], "}}");
  // After an escaped backslash the quote closes the string: what follows nests.
  EXPECT_FALSE(parse_json(R"(["\\", )" + nested(MAX_JSON_DEPTH, '[', ']') + "]"));
  EXPECT_TRUE(parse_json(R"(["\\", )" + nested(MAX_JSON_DEPTH - 1, '[', ']') + "]"));
}

// Many members in one object: every parse of outside JSON stays linear. A
// large file parses whole with every member kept.
TEST(ParseJson, ManyMembersAllKept) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) {
    text += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":{\"command\":\"x\"}";
  }
  const auto value = parse_json(text + "}");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->size(), 20000u);
  EXPECT_EQ((*value)["s19999"]["command"], "x");
}

TEST(ParseJson, ValidAndInvalidText) {
  EXPECT_EQ(parse_json(R"({"a":[1,{"b":null}]})").value(),
            nlohmann::json::parse(R"({"a":[1,{"b":null}]})"));
  EXPECT_EQ(parse_json("\"x\"").value(), "x");
  EXPECT_FALSE(parse_json(""));
  EXPECT_FALSE(parse_json("{"));
  EXPECT_FALSE(parse_json("{} {}"));
  EXPECT_FALSE(parse_json("[1,]"));
}

}  // namespace
}  // namespace morvane
