// The generated Unicode tables behind the ICU-free implementation of
// unicode.h (unicode_tables.cpp), used where no ICU is built for the target.
// The data file is written at build time by generator/gen_unicode_tables from
// the build machine's ICU; every array is sorted by code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::text::tables {

struct CodeRange {
  char32_t first;
  char32_t last;  // inclusive
};

// A code point whose full lower-case mapping is not itself: its UTF-8 text
// is kLowerText[offset, offset + length).
struct LowerMapping {
  char32_t code_point;
  std::uint32_t offset;
  std::uint32_t length;
};

extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpace_count;
extern const CodeRange kCased[];
extern const std::size_t kCased_count;
extern const CodeRange kCaseIgnorable[];
extern const std::size_t kCaseIgnorable_count;
extern const char kLowerText[];
extern const LowerMapping kLower[];
extern const std::size_t kLower_count;

}  // namespace morvane::text::tables
