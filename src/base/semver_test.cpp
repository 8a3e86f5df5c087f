/*
 * Checks which texts parse as semantic versions and that precedence follows a listed order in both
 * directions.
 */
#include "base/semver.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(SemVer, ParsesOnlyValidVersions) {
  for (const char* ok : {"0.1.0", "1.2.3", "1.2.3-rc.1", "1.2.3+build.7", "10.20.30-alpha-1+x"}) {
    EXPECT_TRUE(parse_semver(ok)) << ok;
  }
  // Each fails on one rule: "01.2.3" and "1.2.3-01" on a leading zero, "1.2.3-" and "1.2.3+" on an
  // empty identifier, " 1.2.3" and "v1.2.3" on a stray character.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.x", "1..3",
                          "1.2.3+", "1.2.3-a..b", " 1.2.3", "v1.2.3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(SemVer, PrecedenceOrder) {
  // Each sorts before the next.
  const char* order[] = {
      "0.1.0",        "0.1.1",         "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta",
      "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1",  "0.2.0",         "0.10.0",
      "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    auto a = parse_semver(order[i]), b = parse_semver(order[i + 1]);
    EXPECT_LT(compare_semver(*a, *b), 0) << order[i] << " < " << order[i + 1];
    EXPECT_GT(compare_semver(*b, *a), 0) << order[i + 1] << " > " << order[i];
  }
  // Only the build metadata differs, so the two compare equal.
  EXPECT_EQ(compare_semver(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")), 0);
}

}  // namespace
}  // namespace morvane
