// One scanned skill, as the page and the health check see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

struct SkillInfo {
  std::string name;
  std::string scope;                  // "personal", "project" or "plugin"
  std::optional<std::string> plugin;  // the plugin's name, for scope "plugin"
  std::string description;            // trimmed; "" when there is none
  std::optional<std::string> allowed_tools;
  std::uint64_t size_bytes = 0;
  std::string size_human;
  std::uint32_t file_count = 0;
  std::string modified;  // relative age of modified_ts; "—" for 0
  std::uint64_t modified_ts = 0;
  std::string desc_quality;  // "good", "warn" or "bad"
  std::string path;

  bool operator==(const SkillInfo&) const = default;
};

}  // namespace morvane
