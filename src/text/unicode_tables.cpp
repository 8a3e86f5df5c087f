// unicode.h without ICU: White_Space and the full default lower-casing from
// tables generated out of ICU (unicode_tables.h), for targets that have no
// ICU build. Its answers are checked against ICU code point by code point.
#include <algorithm>
#include <span>

#include "text/unicode.h"
#include "text/unicode_tables.h"

namespace morvane::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalSigma = 0x03A3;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the scalar at s[i] and advances i past it. The text is valid UTF-8
// by contract; a stray byte reads as U+FFFD and is stepped over alone.
char32_t next_scalar(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return kReplacement;
  }
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if (!is_continuation(b)) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

// Decodes the scalar that ends at s[end] (exclusive) and moves end to its start.
char32_t previous_scalar(std::string_view s, std::size_t& end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(s[start]))) {
    --start;
  }
  std::size_t i = start;
  const char32_t c = next_scalar(s, i);
  if (i != end) {  // not one whole sequence: the last byte alone is the stray
    end -= 1;
    return kReplacement;
  }
  end = start;
  return c;
}

bool in_ranges(std::span<const tables::CodeRange> ranges, char32_t c) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                   [](char32_t v, const tables::CodeRange& r) { return v < r.first; });
  return it != ranges.begin() && c <= std::prev(it)->last;
}

bool is_cased(char32_t c) { return in_ranges({tables::kCased, tables::kCased_count}, c); }

bool is_case_ignorable(char32_t c) {
  return in_ranges({tables::kCaseIgnorable, tables::kCaseIgnorable_count}, c);
}

// The Final_Sigma context: a cased letter before the sigma and none after
// it, case-ignorable characters skipped on both sides (a character that is
// both counts as ignorable, as ICU has it).
bool cased_letter_before(std::string_view s, std::size_t end) {
  while (end > 0) {
    const char32_t c = previous_scalar(s, end);
    if (is_case_ignorable(c)) continue;
    return is_cased(c);
  }
  return false;
}

bool cased_letter_after(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const char32_t c = next_scalar(s, i);
    if (is_case_ignorable(c)) continue;
    return is_cased(c);
  }
  return false;
}

const tables::LowerMapping* lower_mapping(char32_t c) {
  const std::span<const tables::LowerMapping> all(tables::kLower, tables::kLower_count);
  const auto it = std::lower_bound(
      all.begin(), all.end(), c,
      [](const tables::LowerMapping& m, char32_t v) { return m.code_point < v; });
  return it != all.end() && it->code_point == c ? &*it : nullptr;
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return in_ranges({tables::kWhiteSpace, tables::kWhiteSpace_count}, c);
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_scalar(s, next))) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t prev = end;
    if (!is_white_space(previous_scalar(s, prev))) break;
    end = prev;
  }
  return s.substr(begin, end - begin);
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      out += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : s[i];
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = next_scalar(s, i);
    if (c == kCapitalSigma && cased_letter_before(s, start) && !cased_letter_after(s, i)) {
      out += "\xCF\x82";  // final sigma
    } else if (const tables::LowerMapping* m = lower_mapping(c)) {
      out.append(tables::kLowerText + m->offset, m->length);
    } else {
      out.append(s.substr(start, i - start));
    }
  }
  return out;
}

std::size_t count_words(std::string_view s) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < s.size();) {
    const bool space = is_white_space(next_scalar(s, i));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

}  // namespace morvane::text
