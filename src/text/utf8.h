// UTF-8 decoding. Every text read from a file, a process or a path passes
// through here once, so the rest of the program only ever sees valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

// Decodes bytes as UTF-8, replacing every ill-formed sequence by U+FFFD:
// one replacement per maximal subpart, as the Unicode standard recommends
// (so "\xE2\x82" becomes one U+FFFD, "\xC0\x80" two). Never fails.
std::string decode_lossy(std::string_view bytes);

// True when the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// The number of Unicode scalar values in valid UTF-8 text.
std::size_t count_scalars(std::string_view text);

// The first n scalar values of valid UTF-8 text (all of it when shorter).
std::string_view first_scalars(std::string_view text, std::size_t n);

}  // namespace morvane::text
