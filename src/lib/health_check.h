// The health check over the user's skills: names defined in more than one
// scope, descriptions too weak to trigger, and oversized skill directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "skills/skill_info.h"

namespace morvane {

// One finding. Its JSON form has exactly these keys in this order.
struct HealthIssue {
  std::string severity;  // "crit", "warn" or "info"
  std::string title;     // one line naming the skill
  std::string detail;
  std::string fix;  // "inspect", "open linter" or "breakdown"

  bool operator==(const HealthIssue&) const = default;
};

// The longest weak description quoted whole, in characters.
constexpr std::size_t DESC_EXCERPT_CHARS = 50;

// A skill is fat when its size is strictly greater.
constexpr std::uint64_t FAT_SKILL_BYTES = 1048576;

// The sort key of a finding: "crit" 0, "warn" 1, anything else 2.
int severity_rank(std::string_view severity);

// Scans the skills afresh and checks them. Never fails: no skills, no
// findings.
std::vector<HealthIssue> health_check();

// The findings over a given skill list, in its order: name collisions first
// (in the order each name first occurs), then weak descriptions, then fat
// skills.
std::vector<HealthIssue> health_check(const std::vector<SkillInfo>& skills);

nlohmann::ordered_json health_issue_to_json(const HealthIssue& issue);

// The compact JSON array of the findings, in list order.
std::string health_issues_to_json(const std::vector<HealthIssue>& issues);

}  // namespace morvane
