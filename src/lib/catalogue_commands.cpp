/*
 * Wraps the four catalogue reads as command bodies. Each one ignores its payload, calls the
 * matching morvane function and returns that function's result as compact JSON text.
 */
#include <nlohmann/json.hpp>

#include "lib/commands.h"
#include "lib/health_check.h"
#include "mcp/claude_runner.h"
#include "mcp/mcp_list.h"
#include "skills/skill_scan.h"

namespace morvane::commands {

Result<std::string> scan_skills(const Payload&) { return skills_to_json(scan_all_skills()); }

// The call is qualified because an unqualified list_mcp here would find this command's own name
// first.
Result<std::string> list_mcp(const Payload&) { return mcp_servers_to_json(morvane::list_mcp()); }

Result<std::string> health_check(const Payload&) {
  return health_issues_to_json(morvane::health_check());
}

Result<std::string> claude_version(const Payload&) {
  return nlohmann::json(morvane::claude_version()).dump();
}

}  // namespace morvane::commands
