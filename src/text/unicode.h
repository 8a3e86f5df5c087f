// Unicode helpers over valid UTF-8 text: White_Space trimming and the full
// default lower-casing (ICU), shared by every reader and comparison.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// The text without Unicode White_Space at either end; a view into `s`.
std::string_view trim(std::string_view s);

// True when the text is empty once trimmed.
bool is_blank(std::string_view s);

// Full default lower-casing: multi-character mappings included and a capital
// sigma at the end of a word becoming the final form. Never fails; text ICU
// cannot map is returned unchanged.
std::string to_lower(std::string_view s);

// The number of words: maximal runs of characters that are not White_Space.
std::size_t count_words(std::string_view s);

}  // namespace morvane::text
