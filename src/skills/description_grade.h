// The grade of a skill's description: whether it tells the agent enough to
// pick the skill at the right moment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// Fewer bytes or words than these is "bad"; "good" needs DESC_GOOD_BYTES and
// one of the signal texts in the lower-cased text.
inline constexpr std::size_t DESC_MIN_BYTES = 25;
inline constexpr std::size_t DESC_MIN_WORDS = 4;
inline constexpr std::size_t DESC_GOOD_BYTES = 60;
inline constexpr std::string_view DESC_SIGNAL_WORDS[] = {"when", "use ", "trigger",
                                                         "/",    ".md",  "file"};

// "good", "warn" or "bad".
std::string grade_description(std::string_view description);

}  // namespace morvane
