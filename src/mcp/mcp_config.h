// The MCP servers of one launch: a loadout's chosen servers resolved to their
// configurations, copied whole from the agent's own configuration files.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "profiles/loadout.h"

namespace morvane {

struct McpResolution {
  // Server name to its configuration, an unchanged copy of the entry in the
  // source file. The keys are kept in ascending byte order of their text.
  nlohmann::json servers = nlohmann::json::object();
  // The names that did not resolve, in the order of the references.
  std::vector<std::string> missing;
};

// When `value` has a member "mcpServers" that is an object, puts each of its
// members into `map` (name to a copy of the value), replacing an entry with
// the same name. Anything else leaves `map` as it is.
void collect_server_configs(const nlohmann::json& value, nlohmann::json& map);

// Resolves each reference by its scope alone: "user" from ~/.claude.json's
// "mcpServers", "local" from the member of its "projects" whose key is
// `workdir`'s text exactly, "project" from <workdir>/.mcp.json. Any other
// scope, or a name its scope's file does not hold, goes to `missing`; a
// reference never falls back to another scope, and a later reference of the
// same name replaces an earlier one. Never fails: a missing or malformed file
// holds no servers.
McpResolution resolve_mcp_refs(const std::filesystem::path& workdir,
                               const std::vector<McpRef>& refs);

// The run's mcp.json: {"mcpServers": servers}, pretty with two-space
// indentation, every object's keys in ascending byte order, no final line
// break. The error is the JSON writer's message.
[[nodiscard]] Result<std::string> mcp_config_text(const McpResolution& resolution);

}  // namespace morvane
