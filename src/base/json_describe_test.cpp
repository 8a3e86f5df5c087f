#include "base/json_describe.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using nlohmann::json;

TEST(DescribeJsonValue, EveryKind) {
  struct Case {
    const char* json_text;
    std::string found;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"7", "integer `7`"},
      {"-7", "integer `-7`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e2", "floating point `100.0`"},
      {"0.1", "floating point `0.1`"},
      {"123.456", "floating point `123.456`"},
      {"1.2345e-7", "floating point `0.00000012345`"},
      {"5e-324", "floating point `0." + std::string(323, '0') + "5`"},
      // Large numbers: the shortest digits padded with zeros, not the
      // double's exact value (1e23 is stored as 99999999999999991611392).
      {"1e23", "floating point `100000000000000000000000.0`"},
      {"-1e21", "floating point `-1000000000000000000000.0`"},
      {"18446744073709551616", "floating point `18446744073709552000.0`"},
      {"1.7976931348623157e308",
       "floating point `17976931348623157" + std::string(292, '0') + ".0`"},
      {R"("abc")", R"(string "abc")"},
      {R"("a\"b\\c\nd\u0001")", R"(string "a\"b\\c\nd\u{1}")"},
      // DEL and the C1 controls too; other characters beyond ASCII stay.
      {R"("\u007f\u0085\u009f\u00a9\u00e9")", "string \"\\u{7f}\\u{85}\\u{9f}\u00a9\u00e9\""},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_json_value(json::parse(c.json_text)), c.found);
}

}  // namespace
}  // namespace morvane
