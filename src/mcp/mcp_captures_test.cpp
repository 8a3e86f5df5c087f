// What `claude mcp list` really printed (testdata/, captured from the real
// CLIs) gives exactly the configured servers: nothing from the diagnostics
// block after the list, the unchecked status split off, and each server
// labelled with the scope whose definition it printed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp/mcp_list.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

using nlohmann::json;

// The configuration the captures were made with, run from the project: one
// name in all three scopes ("dup"), the others in one each.
const json kUser = json::parse(R"({
  "github": {"type": "stdio", "command": "npx", "args": ["-y", "@modelcontextprotocol/server-github"]},
  "notes": {"type": "http", "url": "http://127.0.0.1:9/mcp"},
  "dup": {"type": "stdio", "command": "echo", "args": ["user"]}})");
const json kLocal = json::parse(R"({
  "dup": {"type": "stdio", "command": "echo", "args": ["local"]},
  "loc": {"type": "sse", "url": "http://127.0.0.1:9/sse"}})");
const json kProject = json::parse(R"({
  "dup": {"command": "echo", "args": ["project"]},
  "proj": {"command": "true"}})");

ServerScopeMap scopes(bool in_project) {
  ServerScopeMap map;
  if (in_project) collect_server_scopes(json{{"mcpServers", kLocal}}, "local", map);
  collect_server_scopes(json{{"mcpServers", kUser}}, "user", map);
  if (in_project) collect_server_scopes(json{{"mcpServers", kProject}}, "project", map);
  return map;
}

std::string capture(const std::string& name) {
  return testing::read_text(std::filesystem::path(MORVANE_MCP_TESTDATA) / name);
}

std::string records(std::string_view out, bool in_project) {
  std::string lines;
  for (const McpServerInfo& s : parse_mcp_list(out, scopes(in_project))) {
    lines += s.name + " | " + s.endpoint + " | " + s.transport + " | " + s.status + " | " +
             s.scope + "\n";
  }
  return lines;
}

// The five servers as run from the project; only github's status differs
// between the captures.
std::string in_project(const std::string& github_status) {
  return "github | npx -y @modelcontextprotocol/server-github | stdio | " + github_status +
         " | user\n"
         "notes | http://127.0.0.1:9/mcp | http | error | user\n"
         "dup | echo local | stdio | error | local\n"
         "proj | true | stdio | pending | project\n"
         "loc | http://127.0.0.1:9/sse | http | error | local\n";
}

TEST(McpCaptures, TodaysAndTheOlderCliGiveTheSameServers) {
  // A folder the CLI does not trust: stdio servers are not checked.
  EXPECT_EQ(records(capture("mcp-list-2.1.348-untrusted.txt"), true), in_project("unknown"));
  EXPECT_EQ(records(capture("mcp-list-2.1.348-trusted.txt"), true), in_project("connected"));
  // The older CLI checked every server, and printed "true " for a command
  // without arguments.
  EXPECT_EQ(records(capture("mcp-list-2.1.328.txt"), true), in_project("connected"));
}

TEST(McpCaptures, FromTheHomeDirectoryOnlyTheUsersServers) {
  // No project there, and no diagnostics block after the list.
  EXPECT_EQ(records(capture("mcp-list-2.1.348-home.txt"), false),
            "github | npx -y @modelcontextprotocol/server-github | stdio | connected | user\n"
            "notes | http://127.0.0.1:9/mcp | http | error | user\n"
            "dup | echo user | stdio | error | user\n");
}

}  // namespace
}  // namespace morvane
