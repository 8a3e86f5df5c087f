// Stepping through valid UTF-8 one scalar value at a time, forwards and
// backwards; shared by the Unicode helpers of both implementations.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane::text::detail {

inline constexpr char32_t kReplacement = 0xFFFD;

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the scalar at s[i] and advances i past it. The text is valid UTF-8
// by contract; a stray byte reads as U+FFFD and is stepped over alone.
inline char32_t next_scalar(std::string_view s, std::size_t& i) {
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
inline char32_t previous_scalar(std::string_view s, std::size_t& end) {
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

}  // namespace morvane::text::detail
