/*
 * Checks decode_lossy on byte sequences where each maximal ill-formed subpart must become one
 * U+FFFD. It also checks that is_valid_utf8 accepts everything decode_lossy produces and accepts
 * exactly those inputs that decoding leaves unchanged; counting and prefixing scalars get a few
 * direct cases.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace morvane::text {
namespace {

struct DecodeCase {
  std::string_view bytes;
  std::string_view text;
};

// R is the UTF-8 encoding of U+FFFD and is undefined once the table ends.
#define R "\xEF\xBF\xBD"
constexpr DecodeCase kDecode[] = {
    {"plain ascii", "plain ascii"},
    {"caf\xC3\xA9", "caf\xC3\xA9"},
    {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"a\xFF"
     "b",
     "a" R "b"},
    {"\xC0\x80", R R},  // overlong: C0 is never a lead
    {"\xE2\x82", R},    // truncated three-byte: one maximal subpart
    {"\xE2\x82"
     "A",
     R "A"},
    {"\xED\xA0\x80", R R R},        // surrogate: ED A0 is not a valid pair
    {"\xF4\x90\x80\x80", R R R R},  // above U+10FFFF
    {"\xF0\x9F\x98", R},
    {"\xF0\x9F\x98\xF0\x9F\x98\x80", R "\xF0\x9F\x98\x80"},
    {"\x80\x80", R R},
    {"", ""},
};
#undef R

TEST(DecodeLossy, ReplacesEachMaximalSubpart) {
  for (const auto& c : kDecode) {
    EXPECT_EQ(decode_lossy(c.bytes), c.text) << c.bytes;
    EXPECT_TRUE(is_valid_utf8(decode_lossy(c.bytes)));
  }
}

TEST(DecodeLossy, ValidityAgreesWithDecoding) {
  for (const auto& c : kDecode) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(Scalars, CountAndPrefix) {
  EXPECT_EQ(count_scalars("h\xC3\xA9llo\xE2\x80\xA6"), 6u);
  // The second scalar is two bytes long, so the prefix spans three bytes.
  EXPECT_EQ(first_scalars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(first_scalars("abc", 5), "abc");
  EXPECT_EQ(first_scalars("abc", 0), "");
}

}  // namespace
}  // namespace morvane::text
