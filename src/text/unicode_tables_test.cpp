// The ICU-free implementation (unicode_tables.cpp) against ICU itself, over
// every code point and over texts built around capital sigmas.
#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

#include "text/unicode.h"

namespace morvane::text {
namespace {

std::string utf8(char32_t c) {
  uint8_t bytes[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(bytes, n, static_cast<UChar32>(c));
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

std::string icu_lower(const std::string& s) {
  UErrorCode err = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", U_FOLD_CASE_DEFAULT, &err);
  std::string out(s.size() * 3 + 16, '\0');
  const int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()),
                                         s.data(), static_cast<int32_t>(s.size()), &err);
  ucasemap_close(map);
  EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string hex(const std::string& s) {
  std::string out;
  for (unsigned char b : s) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

TEST(UnicodeTables, EveryCodePointAgreesWithIcu) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string s = utf8(c);
    if (is_white_space(c) != static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c)))) {
      ADD_FAILURE() << "White_Space of U+" << std::hex << static_cast<std::uint32_t>(c);
      ++mismatches;
    }
    // Between letters, so the sigma and other context rules are in play too.
    const std::string text = "A" + s + "b" + s;
    if (to_lower(text) != icu_lower(text)) {
      ADD_FAILURE() << "lower of U+" << std::hex << static_cast<std::uint32_t>(c) << ": "
                    << hex(to_lower(text)) << "vs ICU " << hex(icu_lower(text));
      ++mismatches;
    }
  }
}

// Every text of up to five characters over an alphabet that exercises the
// final-sigma context: cased letters, case-ignorable marks and punctuation
// (one of them cased as well), spaces and digits.
TEST(UnicodeTables, FinalSigmaContextsAgreeWithIcu) {
  const std::vector<std::string> alphabet = {
      "\xCE\xA3",              // capital sigma
      "A",        "\xCE\xB1",  // cased
      "'",        "\xCC\x81",  // case-ignorable: apostrophe, combining acute
      "\xCD\x85",              // combining ypogegrammeni: cased and case-ignorable
      " ",        "1",
  };
  std::vector<std::string> texts = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : texts) {
      for (const std::string& a : alphabet) longer.push_back(t + a);
    }
    for (const std::string& t : longer) {
      ASSERT_EQ(to_lower(t), icu_lower(t)) << hex(t);
    }
    texts = std::move(longer);
  }
}

TEST(UnicodeTables, TrimAndWordsUseTheTables) {
  EXPECT_EQ(trim("\xE3\x80\x80 x\xC2\xA0y \xE2\x80\xA8"), "x\xC2\xA0y");
  EXPECT_EQ(count_words("a\xC2\xA0"
                        "b\xE2\x80\x83"
                        "c"),
            3u);
  EXPECT_TRUE(is_blank("\xE2\x80\x83\t"));
  EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
}

}  // namespace
}  // namespace morvane::text
