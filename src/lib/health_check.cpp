/*
 * Builds the health findings from a skill list in three passes: names defined in several scopes,
 * weak descriptions, then skills over the size limit, each pass in list order. A stable sort by
 * severity rank then puts "crit" before "warn" before everything else, without reordering findings
 * of equal rank. Findings are serialized through ordered_json so the four keys keep their declared
 * order in the compact text.
 */
#include "lib/health_check.h"

#include <algorithm>
#include <unordered_map>

#include "skills/skill_scan.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane {
namespace {

// Precedence of the agent itself when one name is defined in several scopes.
std::string_view winning_scope(const std::vector<std::string>& scopes) {
  // A scope set holding neither project nor personal yields "plugin", whatever its scopes are
  // actually named.
  const auto has = [&](std::string_view s) {
    return std::find(scopes.begin(), scopes.end(), s) != scopes.end();
  };
  if (has("project")) return "project";
  if (has("personal")) return "personal";
  return "plugin";
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

void add_collisions(const std::vector<SkillInfo>& skills, std::vector<HealthIssue>& issues) {
  // Names in the order they first occur, so the findings come out the same
  // on every call.
  std::vector<std::string_view> names;
  // The string_view keys point into the skills' names, so they stay valid only while skills does,
  // which covers this call.
  std::unordered_map<std::string_view, std::vector<std::string>> scopes_of;
  for (const SkillInfo& skill : skills) {
    auto [it, added] = scopes_of.try_emplace(skill.name);
    if (added) names.push_back(skill.name);
    it->second.push_back(skill.scope);
  }
  for (std::string_view name : names) {
    std::vector<std::string>& scopes = scopes_of[name];
    // Sorting and then removing adjacent repeats counts each scope once. Two personal copies of x
    // therefore count as one scope, and the detail lists scopes alphabetically, for example
    // "personal, plugin, project".
    std::sort(scopes.begin(), scopes.end());
    scopes.erase(std::unique(scopes.begin(), scopes.end()), scopes.end());
    // A name seen in only one scope, however many times, is no finding.
    if (scopes.size() < 2) continue;
    issues.push_back({"crit", "Skill name collision \u2014 " + std::string(name),
                      "Defined in " + std::to_string(scopes.size()) + " scopes (" +
                          join(scopes, ", ") + "). '" + std::string(winning_scope(scopes)) +
                          "' wins, the rest are ignored.",
                      "inspect"});
  }
}

std::string excerpt(std::string_view description) {
  // Surrounding whitespace is removed first, including non-ASCII spaces such as U+2003 and U+00A0.
  const std::string_view trimmed = text::trim(description);
  // Length is counted in Unicode scalars, not bytes. Fifty é are quoted whole, while 51 a become
  // 50 a plus an ellipsis.
  if (text::count_scalars(trimmed) <= DESC_EXCERPT_CHARS) return std::string(trimmed);
  return std::string(text::first_scalars(trimmed, DESC_EXCERPT_CHARS)) + "\u2026";
}

}  // namespace

int severity_rank(std::string_view severity) {
  if (severity == "crit") return 0;
  if (severity == "warn") return 1;
  return 2;
}

std::vector<HealthIssue> health_check() { return health_check(scan_all_skills()); }

std::vector<HealthIssue> health_check(const std::vector<SkillInfo>& skills) {
  std::vector<HealthIssue> issues;
  add_collisions(skills, issues);
  for (const SkillInfo& skill : skills) {
    // Only the exact text "bad" is flagged; "Bad" or "warn" give nothing.
    if (skill.desc_quality != "bad") continue;
    issues.push_back({"warn", "Weak description \u2014 " + skill.name,
                      "\"" + excerpt(skill.description) +
                          "\" \u2014 too short / no trigger terms. Skill may never auto-fire.",
                      "open linter"});
  }
  for (const SkillInfo& skill : skills) {
    // The limit is strict: a size of exactly FAT_SKILL_BYTES is not fat.
    if (skill.size_bytes <= FAT_SKILL_BYTES) continue;
    issues.push_back({"info", "Fat skill \u2014 " + skill.name,
                      skill.size_human + " across " + std::to_string(skill.file_count) +
                          " files. Review what ships.",
                      "breakdown"});
  }
  // The stable sort keeps each pass's list order among findings of equal rank.
  std::stable_sort(issues.begin(), issues.end(), [](const HealthIssue& a, const HealthIssue& b) {
    return severity_rank(a.severity) < severity_rank(b.severity);
  });
  return issues;
}

nlohmann::ordered_json health_issue_to_json(const HealthIssue& issue) {
  return {{"severity", issue.severity},
          {"title", issue.title},
          {"detail", issue.detail},
          {"fix", issue.fix}};
}

std::string health_issues_to_json(const std::vector<HealthIssue>& issues) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const HealthIssue& issue : issues) list.push_back(health_issue_to_json(issue));
  return list.dump();
}

}  // namespace morvane
