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
