// The parts of the Unicode helpers that rest only on White_Space, the same
// for the ICU and the table implementation.
#include "text/scalar.h"
#include "text/unicode.h"

namespace morvane::text {

using detail::next_scalar;
using detail::previous_scalar;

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
