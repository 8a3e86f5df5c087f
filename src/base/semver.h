// Semantic versions: the program's own version and the versions a release
// feed offers, parsed once and compared by precedence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane {

struct SemVer {
  std::uint64_t major;
  std::uint64_t minor;
  std::uint64_t patch;
  std::string pre_release;  // without the "-"; empty when there is none
  std::string build;        // without the "+"; empty when there is none
};

// Parses a semantic version ("0.1.0", "1.2.3-rc.1+build.5"). Fails with
// "invalid semantic version `{text}`" for anything else (leading zeros,
// missing parts, empty identifiers, stray characters).
[[nodiscard]] Result<SemVer> parse_semver(std::string_view text);

// Negative, zero or positive as a sorts before, with or after b. A release
// sorts after its pre-releases; build metadata never takes part.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace morvane
