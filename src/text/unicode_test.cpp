#include "text/unicode.h"

#include <gtest/gtest.h>

namespace morvane::text {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n x \v\f", "x"},
      {"\xC2\xA0"
       "x"
       "\xE3\x80\x80",
       "x"},  // no-break space, ideographic space
      {"\xE2\x80\xA8"
       "x"
       "\xC2\x85",
       "x"},  // line separator, next line
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero width space is not White_Space
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
  EXPECT_TRUE(is_blank("\xE2\x80\x83 \t"));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(ToLower, FullMappingAndFinalSigma) {
  EXPECT_EQ(to_lower("Hello WORLD"), "hello world");
  EXPECT_EQ(to_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  EXPECT_EQ(to_lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");    // ΟΣ -> ος (final)
  EXPECT_EQ(to_lower("\xCE\xA3\xCE\x9F"), "\xCF\x83\xCE\xBF");    // ΣΟ -> σο
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");                   // İ grows to two
  EXPECT_EQ(to_lower(""), "");
}

TEST(CountWords, RunsOfNonSpace) {
  EXPECT_EQ(count_words(""), 0u);
  EXPECT_EQ(count_words("  one  "), 1u);
  EXPECT_EQ(count_words("a\xC2\xA0"
                        "b\tc\nd"),
            4u);
}

}  // namespace
}  // namespace morvane::text
