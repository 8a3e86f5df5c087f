/*
 * Resolves a launch's MCP server references and writes them out as the run's configuration text.
 * Three scope maps are built from the user's .claude.json, that file's member for the working
 * directory, and the working directory's .mcp.json. collect_server_configs fills each map.
 * resolve_mcp_refs looks each reference up in the map of its own scope only. mcp_config_text
 * serializes the result.
 */
#include "mcp/mcp_config.h"

#include <exception>
#include <string_view>

#include "mcp/config_file.h"
#include "profiles/home_dir.h"

namespace morvane {

void collect_server_configs(const nlohmann::json& value, nlohmann::json& map) {
  if (!value.is_object()) return;
  const auto servers = value.find("mcpServers");
  if (servers == value.end() || !servers->is_object()) return;
  for (const auto& [name, config] : servers->items()) map[name] = config;
}

McpResolution resolve_mcp_refs(const std::filesystem::path& workdir,
                               const std::vector<McpRef>& refs) {
  nlohmann::json user = nlohmann::json::object();
  nlohmann::json local = nlohmann::json::object();
  nlohmann::json project = nlohmann::json::object();

  // A file that read_config_file does not return leaves both user and local empty, so every
  // reference in those scopes ends in missing.
  if (auto config = read_config_file(home_dir() / ".claude.json")) {
    collect_server_configs(*config, user);
    if (const nlohmann::json* member = project_member(*config, workdir)) {
      collect_server_configs(*member, local);
    }
  }
  if (auto config = read_config_file(workdir / ".mcp.json")) {
    collect_server_configs(*config, project);
  }

  const auto map_of_scope = [&](std::string_view scope) -> const nlohmann::json* {
    if (scope == "user") return &user;
    if (scope == "local") return &local;
    if (scope == "project") return &project;
    return nullptr;  // "plugin", "managed" and every other text cannot be isolated
  };
  McpResolution resolution;
  for (const McpRef& ref : refs) {
    const nlohmann::json* source = map_of_scope(ref.scope);
    // Example: ref("nope", "user") with no "nope" in user is appended to missing. A name seen
    // twice overwrites servers[name], so the later reference wins.
    if (source != nullptr && source->contains(ref.name)) {
      resolution.servers[ref.name] = source->at(ref.name);
    } else {
      resolution.missing.push_back(ref.name);
    }
  }
  return resolution;
}

Result<std::string> mcp_config_text(const McpResolution& resolution) {
  // nlohmann's objects are ordered maps of std::string, whose order is the
  // byte order of the keys, at every level.
  const nlohmann::json file = {{"mcpServers", resolution.servers}};
  try {
    // dump throws on a string that is not valid UTF-8, for example, and that exception's text
    // becomes the error.
    return file.dump(2);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace morvane
