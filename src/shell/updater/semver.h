// Semantic versions, compared by precedence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::updater {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; empty for a release
  // Build metadata is parsed and dropped: it never takes part in ordering.
};

// "1.2.3", "1.2.3-rc.1", "1.2.3+build.5", an optional leading "v". Nothing
// for anything else (leading zeros, missing parts, empty identifiers).
std::optional<SemVer> parse_semver(std::string_view text);

// Negative, zero or positive as a sorts before, with or after b.
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace morvane::updater
