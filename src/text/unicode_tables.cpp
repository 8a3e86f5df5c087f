// unicode.h without ICU: White_Space and the full default lower-casing from
// tables generated out of ICU (unicode_tables.h), for targets that have no
// ICU build. Its answers are checked against ICU code point by code point.
#include "text/unicode_tables.h"

#include <algorithm>
#include <span>

#include "text/scalar.h"
#include "text/unicode.h"

namespace morvane::text {
namespace {

using detail::next_scalar;
using detail::previous_scalar;

constexpr char32_t kCapitalSigma = 0x03A3;

bool in_ranges(std::span<const tables::CodeRange> ranges, char32_t c) {
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), c,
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
  const auto it =
      std::lower_bound(all.begin(), all.end(), c,
                       [](const tables::LowerMapping& m, char32_t v) { return m.code_point < v; });
  return it != all.end() && it->code_point == c ? &*it : nullptr;
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return in_ranges({tables::kWhiteSpace, tables::kWhiteSpace_count}, c);
}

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

}  // namespace morvane::text
