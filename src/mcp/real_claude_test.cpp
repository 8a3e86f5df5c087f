// Runs the listing against the real `claude` program, when one is installed
// on PATH; skipped otherwise. See the README for how to install it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "mcp/claude_runner.h"
#include "mcp/mcp_list.h"
#include "platform/path_text.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScopedCwd;
using testing::TempHome;
using testing::write_file;

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The smallest MCP server over stdio: enough for `claude` to connect.
constexpr const char* kServer = R"(
const rl = require('readline').createInterface({ input: process.stdin });
rl.on('line', (line) => {
  let msg;
  try { msg = JSON.parse(line); } catch { return; }
  if (msg.id === undefined) return;
  const result = msg.method === 'initialize'
    ? { protocolVersion: msg.params.protocolVersion, capabilities: { tools: {} },
        serverInfo: { name: 'fixture', version: '1.0.0' } }
    : msg.method === 'tools/list' ? { tools: [] } : {};
  process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id: msg.id, result }) + '\n');
});
)";

struct Expected {
  std::string endpoint, transport, status, scope;
  bool managed = false;
};

TEST(RealClaude, ListsEveryServerItPrints) {
  if (!on_path("claude") || !on_path("node")) {
    GTEST_SKIP() << "no real `claude` (and `node`) on PATH: install it with `npm install "
                    "--prefix DIR @anthropic-ai/claude-code` and put DIR/node_modules/.bin "
                    "first on PATH to run this test";
  }
  TempHome home;
  const fs::path root = home / "work" / "proj";
  fs::create_directories(root / ".git");
  const std::string server = (home / "server.js").string();
  write_file(server, kServer);
  const json node = {{"type", "stdio"}, {"command", "node"}, {"args", {server}}};
  write_file(home / ".claude.json",
             json{{"mcpServers",
                   {{"files", node},
                    {"broken", {{"type", "stdio"}, {"command", "sh"}, {"args", {"-c", "exit 1"}}}},
                    {"web", {{"type", "http"}, {"url", "http://127.0.0.1:9/mcp"}}},
                    {"events", {{"type", "sse"}, {"url", "http://127.0.0.1:9/sse"}}},
                    {std::string(kHostedServicePrefix) + "Fixture",
                     {{"type", "http"}, {"url", "http://127.0.0.1:9/hosted"}}}}},
                  {"projects",
                   {{platform::path_text(root),
                     {{"hasTrustDialogAccepted", true}, {"mcpServers", {{"nearby", node}}}}}}}}
                 .dump());
  write_file(root / ".mcp.json", json{{"mcpServers", {{"shared", node}}}}.dump());
  ScopedCwd cwd(root);

  const std::string stdio_endpoint = "node " + server;
  const std::map<std::string, Expected> expected = {
      {"files", {stdio_endpoint, "stdio", "connected", "user"}},
      {"broken", {"sh -c exit 1", "stdio", "error", "user"}},
      {"web", {"http://127.0.0.1:9/mcp", "http", "error", "user"}},
      {"events", {"http://127.0.0.1:9/sse", "http", "error", "user"}},
      {std::string(kHostedServicePrefix) + "Fixture",
       {"http://127.0.0.1:9/hosted", "http", "error", "managed", true}},
      {"nearby", {stdio_endpoint, "stdio", "connected", "local"}},
      {"shared", {stdio_endpoint, "stdio", "pending", "project"}},
  };

  const auto servers = list_mcp();
  const std::string args[] = {"mcp", "list"};
  const std::string printed = run_claude_with_timeout(args).value_or("");
  EXPECT_EQ(servers.size(), expected.size()) << printed;
  for (const McpServerInfo& s : servers) {
    const auto it = expected.find(s.name);
    ASSERT_NE(it, expected.end()) << s.name << "\n" << printed;
    const Expected& e = it->second;
    EXPECT_EQ(s.endpoint, e.endpoint) << s.name;
    EXPECT_EQ(s.transport, e.transport) << s.name;
    EXPECT_EQ(s.status, e.status) << s.name;
    EXPECT_EQ(s.scope, e.scope) << s.name;
    EXPECT_EQ(s.managed, e.managed) << s.name;
    EXPECT_EQ(s.tools, std::nullopt);
    EXPECT_NE(printed.find(s.name + ": "), std::string::npos) << s.name;
  }
}

TEST(RealClaude, ReportsItsVersion) {
  if (!on_path("claude")) GTEST_SKIP() << "no real `claude` on PATH (see the README)";
  const std::string version = claude_version();
  EXPECT_NE(version, "not found");
  EXPECT_NE(version.find("Claude Code"), std::string::npos) << version;
}

}  // namespace
}  // namespace morvane
