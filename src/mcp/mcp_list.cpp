#include "mcp/mcp_list.h"

#include <nlohmann/json.hpp>

#include "mcp/claude_runner.h"
#include "mcp/config_file.h"
#include "profiles/home_dir.h"
#include "skills/project_root.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane {

const std::string_view kHostedServicePrefix = MORVANE_HOSTED_PREFIX;

namespace {

constexpr std::string_view kUnknownScope = "\u2014";

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct StatusSplit {
  std::string_view head;
  std::string_view status;  // empty when the line has none
};

// The status part is what follows the last " - ", when it reads as one: it
// begins with a status mark or holds a known word. A " - " inside a command
// or inside a status text is no split. A status the CLI did not check has a
// hyphen for its mark ("cmd - - Not checked (…)"): its own " - " is then the
// last one, and the split is the one just before it.
StatusSplit split_status(std::string_view line) {
  const std::size_t dash = line.rfind(" - ");
  if (dash == std::string_view::npos) return {line, {}};
  const std::string_view status = text::trim(line.substr(dash + 3));
  if (status.empty()) return {line, {}};
  if (dash >= 2 && line.compare(dash - 2, 3, " - ") == 0) {
    const std::size_t split = dash - 2;
    return {text::trim(line.substr(0, split)), text::trim(line.substr(split + 3))};
  }
  // Every mark is a whole character of the glyph text, and UTF-8 never finds
  // one character inside another, so a plain search is exact.
  const bool marked = STATUS_GLYPHS.find(text::first_scalars(status, 1)) != std::string_view::npos;
  if (!marked && classify_status(status) == "unknown") return {line, {}};
  return {text::trim(line.substr(0, dash)), status};
}

struct Target {
  std::string_view endpoint;
  bool transport_suffix = false;
};

// Strips a final "(sse)" or "(http)" in any ASCII case; only the last
// parenthesis is looked at.
Target split_transport(std::string_view target) {
  if (!target.ends_with(')')) return {target};
  const std::size_t open = target.rfind('(');
  if (open == std::string_view::npos) return {target};
  const std::string_view inner = text::trim(target.substr(open + 1, target.size() - open - 2));
  if (!ascii_iequals(inner, "sse") && !ascii_iequals(inner, "http")) return {target};
  return {text::trim(target.substr(0, open)), true};
}

std::optional<McpServerInfo> parse_line(std::string_view line, const ServerScopeMap& scopes) {
  const std::string_view t = text::trim(line);
  if (t.empty() || t.find(": ") == std::string_view::npos) return std::nullopt;
  const StatusSplit split = split_status(t);
  const std::size_t colon = split.head.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;

  McpServerInfo info;
  info.name = text::trim(split.head.substr(0, colon));
  const Target target = split_transport(text::trim(split.head.substr(colon + 2)));
  info.endpoint = target.endpoint;
  const bool web = target.endpoint.starts_with("http://") ||
                   target.endpoint.starts_with("https://") || target.transport_suffix;
  info.transport = web ? "http" : "stdio";
  info.status = classify_status(split.status);

  if (info.name.starts_with("plugin:")) {
    info.scope = "plugin";
    info.managed = true;
  } else if (info.name.starts_with(kHostedServicePrefix)) {
    info.scope = "managed";
    info.managed = true;
  } else if (auto scope = scope_of(scopes, info.name, info.endpoint)) {
    info.scope = std::move(*scope);
  } else {
    info.scope = kUnknownScope;
  }
  return info;
}

// Every definition of the user's file, its member for the project and the
// project's own file, collected in the order the CLI prefers them.
ServerScopeMap read_server_scopes(const std::optional<std::filesystem::path>& root) {
  ServerScopeMap scopes;
  const auto user = read_config_file(home_dir() / ".claude.json");
  if (user && root) {
    if (const auto* member = project_member(*user, *root)) {
      collect_server_scopes(*member, "local", scopes);
    }
  }
  if (user) collect_server_scopes(*user, "user", scopes);
  if (root) {
    if (const auto project = read_config_file(*root / ".mcp.json")) {
      collect_server_scopes(*project, "project", scopes);
    }
  }
  return scopes;
}

}  // namespace

std::string classify_status(std::string_view text) {
  const std::string lower = text::to_lower(text);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (has("connected")) return "connected";
  if (has("auth")) return "needs-auth";
  if (has("pending")) return "pending";
  if (has("fail") || has("error")) return "error";
  return "unknown";
}

std::optional<std::string> server_endpoint(const nlohmann::json& definition) {
  if (!definition.is_object()) return std::nullopt;
  const auto field = [&](const char* key) -> const nlohmann::json* {
    const auto it = definition.find(key);
    return it == definition.end() ? nullptr : &*it;
  };
  const nlohmann::json* type = field("type");
  if (type != nullptr && (*type == "http" || *type == "sse")) {
    const nlohmann::json* url = field("url");
    if (url == nullptr || !url->is_string()) return std::nullopt;
    return std::string(text::trim(url->get_ref<const std::string&>()));
  }
  const nlohmann::json* command = field("command");
  if (command == nullptr || !command->is_string()) return std::nullopt;
  std::string line = command->get<std::string>();
  if (const nlohmann::json* args = field("args"); args != nullptr && args->is_array()) {
    for (const auto& arg : *args) {
      if (!arg.is_string()) return std::nullopt;
      line += ' ';
      line += arg.get_ref<const std::string&>();
    }
  }
  return std::string(text::trim(line));
}

void collect_server_scopes(const nlohmann::json& config, std::string_view scope,
                           ServerScopeMap& scopes) {
  if (!config.is_object()) return;
  const auto servers = config.find("mcpServers");
  if (servers == config.end() || !servers->is_object()) return;
  for (const auto& [name, definition] : servers->items()) {
    scopes[name].push_back({std::string(scope), server_endpoint(definition)});
  }
}

std::optional<std::string> scope_of(const ServerScopeMap& scopes, const std::string& name,
                                    std::string_view endpoint) {
  const auto it = scopes.find(name);
  if (it == scopes.end() || it->second.empty()) return std::nullopt;
  // The definitions are in the CLI's order, so the first that matches is the
  // one match or the first of several.
  for (const ServerDefinition& d : it->second) {
    if (d.endpoint == endpoint) return d.scope;
  }
  return it->second.front().scope;
}

std::vector<McpServerInfo> parse_mcp_list(std::string_view out, const ServerScopeMap& scopes) {
  std::vector<McpServerInfo> servers;
  while (!out.empty()) {
    const std::size_t feed = out.find('\n');
    std::string_view line = out.substr(0, feed);
    out = feed == std::string_view::npos ? std::string_view() : out.substr(feed + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The servers stand in one block; a blank line after it ends the list.
    if (!servers.empty() && text::trim(line).empty()) break;
    if (auto info = parse_line(line, scopes)) servers.push_back(std::move(*info));
  }
  return servers;
}

std::vector<McpServerInfo> list_mcp() {
  const std::string args[] = {"mcp", "list"};
  const auto out = run_claude_with_timeout(args, std::chrono::seconds(MCP_LIST_TIMEOUT_SECS));
  // No answer from `claude`: nothing to label, so no file is read.
  if (!out) return {};
  return parse_mcp_list(*out, read_server_scopes(find_project_root()));
}

std::string mcp_servers_to_json(const std::vector<McpServerInfo>& servers) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const McpServerInfo& s : servers) {
    list.push_back({{"name", s.name},
                    {"endpoint", s.endpoint},
                    {"transport", s.transport},
                    {"status", s.status},
                    {"managed", s.managed},
                    {"scope", s.scope},
                    {"tools", s.tools ? nlohmann::ordered_json(*s.tools) : nullptr}});
  }
  return list.dump();
}

}  // namespace morvane
