/*
 * Checks health_check on hand-built skill lists, with no scanning. The skill helper fills every
 * field a finding reads, defaulting to good quality, 100 bytes and one file, so each test changes
 * only what it probes. The cases cover scope precedence in collisions, the fifty-character excerpt
 * with multi-byte and Unicode-space text, the size threshold, the order of findings, severity
 * ranks and JSON key order.
 */
#include "lib/health_check.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

SkillInfo skill(std::string name, std::string scope, std::string quality = "good",
                std::string description = "Does things. Use when asked.",
                std::uint64_t size = 100) {
  SkillInfo s;
  s.name = std::move(name);
  s.scope = std::move(scope);
  s.desc_quality = std::move(quality);
  s.description = std::move(description);
  s.size_bytes = size;
  s.size_human = "100 B";
  s.file_count = 1;
  return s;
}

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(HealthCheck, NoSkillsNoFindings) {
  EXPECT_TRUE(health_check(std::vector<SkillInfo>{}).empty());
  EXPECT_EQ(health_issues_to_json({}), "[]");
}

TEST(HealthCheck, NameCollisionsAcrossScopes) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> skills;  // name, scope
    // Compared as a multiset, so finding order is ignored but the count is checked.
    std::multiset<std::string> details;                       // one per finding
  };
  // A repeated scope counts once. Deploy and deploy differ in case and do not collide, and c alone
  // in plugin gives nothing.
  const Case cases[] = {
      {{{"x", "personal"}, {"x", "personal"}, {"x", "project"}},
       {"Defined in 2 scopes (personal, project). 'project' wins, the rest are ignored."}},
      {{{"x", "project"}, {"x", "plugin"}, {"x", "personal"}},
       {"Defined in 3 scopes (personal, plugin, project). 'project' wins, the rest are ignored."}},
      {{{"x", "plugin"}, {"x", "personal"}},
       {"Defined in 2 scopes (personal, plugin). 'personal' wins, the rest are ignored."}},
      {{{"x", "plugin"}, {"x", "plugin"}}, {}},
      {{{"Deploy", "personal"}, {"deploy", "project"}}, {}},
      {{{"a", "plugin"}, {"b", "personal"}, {"a", "project"}, {"b", "plugin"}, {"c", "plugin"}},
       {"Defined in 2 scopes (plugin, project). 'project' wins, the rest are ignored.",
        "Defined in 2 scopes (personal, plugin). 'personal' wins, the rest are ignored."}},
  };
  for (const auto& c : cases) {
    std::vector<SkillInfo> skills;
    for (const auto& [name, scope] : c.skills) skills.push_back(skill(name, scope));
    std::multiset<std::string> details;
    for (const HealthIssue& issue : health_check(skills)) {
      EXPECT_EQ(issue.severity, "crit");
      EXPECT_EQ(issue.fix, "inspect");
      EXPECT_EQ(issue.title.rfind("Skill name collision \u2014 ", 0), 0u) << issue.title;
      details.insert(issue.detail);
    }
    EXPECT_EQ(details, c.details) << c.skills.front().first;
  }
}

TEST(HealthCheck, WeakDescriptionsAreQuotedUpToFiftyCharacters) {
  const std::string tail = "\" \u2014 too short / no trigger terms. Skill may never auto-fire.";
  struct Case {
    std::string description;
    std::string quoted;
  };
  // The é cases show the limit counts characters, not bytes. In the emoji case, 49 é plus a
  // four-byte emoji make 50 characters, so the emoji is kept whole and the z past the limit
  // becomes the ellipsis.
  const Case cases[] = {
      {repeat("a", 50), repeat("a", 50)},
      {repeat("a", 51), repeat("a", 50) + "\u2026"},
      {repeat("\u00e9", 50), repeat("\u00e9", 50)},
      {repeat("\u00e9", 49) + "\U0001F600z", repeat("\u00e9", 49) + "\U0001F600\u2026"},
      {"\u2003 short \n", "short"},
      {"", ""},
      {" \u00a0\t", ""},
  };
  for (const auto& c : cases) {
    const auto issues = health_check({skill("s", "personal", "bad", c.description)});
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], (HealthIssue{"warn", "Weak description \u2014 s", "\"" + c.quoted + tail,
                                      "open linter"}));
  }
  // Quality must be exactly "bad".
  EXPECT_TRUE(
      health_check({skill("s", "personal", "warn", "x"), skill("t", "plugin", "Bad", "")}).empty());
}

TEST(HealthCheck, FatSkillsAboveOneMebibyte) {
  SkillInfo fat = skill("big", "plugin", "good", "d", FAT_SKILL_BYTES + 1);
  fat.size_human = "1.0 MB";
  fat.file_count = 3;
  // edge sits exactly at the limit and is not reported.
  const auto issues = health_check({skill("edge", "personal", "good", "d", FAT_SKILL_BYTES), fat});
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0], (HealthIssue{"info", "Fat skill \u2014 big",
                                    "1.0 MB across 3 files. Review what ships.", "breakdown"}));
}

TEST(HealthCheck, CriticalFirstThenWeakThenFatEachInListOrder) {
  // dup collides, both dup entries are weak, and one of them is also fat, so one name appears in
  // all three groups.
  const std::vector<SkillInfo> skills = {
      skill("a", "personal", "good", "d", FAT_SKILL_BYTES + 1),
      skill("b", "personal", "bad", "first"),
      skill("dup", "personal", "bad", "second"),
      skill("dup", "project", "bad", "third", FAT_SKILL_BYTES + 1),
  };
  std::vector<std::string> titles;
  for (const HealthIssue& issue : health_check(skills)) titles.push_back(issue.title);
  // The collision comes first even though dup is last in the list; within each group list order
  // holds, so b precedes both dup entries.
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Skill name collision \u2014 dup", "Weak description \u2014 b",
                        "Weak description \u2014 dup", "Weak description \u2014 dup",
                        "Fat skill \u2014 a", "Fat skill \u2014 dup"}));
}

TEST(HealthCheck, SeverityRank) {
  EXPECT_EQ(severity_rank("crit"), 0);
  EXPECT_EQ(severity_rank("warn"), 1);
  EXPECT_EQ(severity_rank("info"), 2);
  // Matching is case-sensitive, so "Crit" falls to the default rank 2.
  EXPECT_EQ(severity_rank("Crit"), 2);
}

TEST(HealthCheck, JsonFormHasTheFourKeysInOrder) {
  EXPECT_EQ(health_issues_to_json({{"warn", "T \u2014 x", "\"q\"", "open linter"}}),
            "[{\"severity\":\"warn\",\"title\":\"T \u2014 x\",\"detail\":\"\\\"q\\\"\","
            "\"fix\":\"open linter\"}]");
}

}  // namespace
}  // namespace morvane
