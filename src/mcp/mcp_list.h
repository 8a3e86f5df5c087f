// The MCP servers that `claude mcp list` reports, each labelled with the
// configuration scope it comes from.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane {

// One listed server. Its JSON form has exactly these keys in this order.
struct McpServerInfo {
  std::string name;                    // as printed; may be empty
  std::string endpoint;                // command line or URL, without a transport suffix
  std::string transport;               // "stdio" or "http"
  std::string status;                  // "connected", "needs-auth", "pending", "error" or "unknown"
  bool managed = false;                // plugin servers and those of the hosted service
  std::string scope;                   // "plugin", "managed", "user", "local", "project" or "—"
  std::optional<std::uint32_t> tools;  // never known from the listing

  bool operator==(const McpServerInfo&) const = default;
};

// The ten marks `claude` puts in front of a status: ✔✓!⏸✗✘●○⚠, and ⊘ for
// a server disabled for the project.
inline constexpr std::string_view STATUS_GLYPHS =
    "\u2714\u2713!\u23F8\u2717\u2718\u25CF\u25CB\u26A0\u2298";

// The name prefix of the hosted service's servers, a build setting.
extern const std::string_view kHostedServicePrefix;

// One definition of a server name in one configuration scope.
struct ServerDefinition {
  std::string scope;  // "local", "user" or "project"
  // How `claude mcp list` prints this definition (see server_endpoint);
  // nothing when it has no such form.
  std::optional<std::string> endpoint;

  bool operator==(const ServerDefinition&) const = default;
};

// Server name to its definitions, in the order `claude` prefers them when
// one name is defined in several scopes: local, then user, then project.
using ServerScopeMap = std::unordered_map<std::string, std::vector<ServerDefinition>>;

// "connected", "needs-auth", "pending", "error" or "unknown": the first of
// the words "connected", "auth", "pending", "fail"/"error", tried in that
// order, that the lower-cased text holds (substrings, not whole words; where
// they stand in the text does not matter).
std::string classify_status(std::string_view text);

// The endpoint `claude mcp list` prints for a server's definition: the url
// of an "http" or "sse" one, else the command and its arguments joined by
// single blanks, trimmed. Nothing when the definition has no text there.
std::optional<std::string> server_endpoint(const nlohmann::json& definition);

// Appends a definition in `scope` for every member of `config`'s
// "mcpServers" object. Collect the scopes in the order local, user,
// project. Anything else in `config` is not looked at.
void collect_server_scopes(const nlohmann::json& config, std::string_view scope,
                           ServerScopeMap& scopes);

// The scope a listed server's printed endpoint comes from: the one scope
// whose definition prints as `endpoint`; when none or several do, the first
// of them (or, with none, of all its definitions) in the order local, user,
// project. Nothing when no scope defines `name`.
std::optional<std::string> scope_of(const ServerScopeMap& scopes, const std::string& name,
                                    std::string_view endpoint);

// The servers named in the text that `claude mcp list` printed (valid
// UTF-8), in the order of its lines, scoped from `scopes`. The list ends at
// the first blank line after a server: what follows (today's configuration
// diagnostics, with their headings and box-drawn lines) is no server. Lines
// that do not have the shape of a server give nothing.
std::vector<McpServerInfo> parse_mcp_list(std::string_view out, const ServerScopeMap& scopes);

// `claude mcp list` waits up to its own 30 s connection time-out for each
// server that does not answer, and then still lists the others: the listing
// waits this long for it, in seconds.
constexpr int MCP_LIST_TIMEOUT_SECS = 45;

// Runs `claude mcp list` (waiting at most MCP_LIST_TIMEOUT_SECS) and scopes its
// servers from `~/.claude.json`, its member for the project root and the
// root's `.mcp.json`, by the definition each printed endpoint comes from.
// Never fails: an unusable answer is the empty list,
// an unusable file contributes no scopes.
std::vector<McpServerInfo> list_mcp();

// The compact JSON array of the records, in list order.
std::string mcp_servers_to_json(const std::vector<McpServerInfo>& servers);

}  // namespace morvane
