/*
 * Grades the trimmed text. Too few bytes or words is bad, and under DESC_GOOD_BYTES is warn. Past
 * that length, a signal substring in the lower-cased text makes it good.
 */
#include "skills/description_grade.h"

#include <algorithm>

#include "text/unicode.h"

namespace morvane {

std::string grade_description(std::string_view description) {
  const std::string_view t = text::trim(description);
  if (t.size() < DESC_MIN_BYTES || text::count_words(t) < DESC_MIN_WORDS) return "bad";
  if (t.size() < DESC_GOOD_BYTES) return "warn";
  const std::string lower = text::to_lower(t);
  const bool signal = std::ranges::any_of(DESC_SIGNAL_WORDS, [&](std::string_view word) {
    return lower.find(word) != std::string::npos;
  });
  return signal ? "good" : "warn";
}

}  // namespace morvane
