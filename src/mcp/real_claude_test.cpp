// The listing against the real `claude`: the pinned version that
// scripts/setup installs into tools/agents, run in temporary homes. It needs
// no network and no login.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "mcp/claude_runner.h"
#include "mcp/mcp_config.h"
#include "mcp/mcp_list.h"
#include "platform/path_text.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
// Written in order: `claude` lists the servers in the order of the file.
using ordered = nlohmann::ordered_json;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempHome;
using testing::write_file;

// The directory SetUp requires an executable `claude` in, and the one path_ puts ahead of the
// inherited PATH so that every `claude` run by the tests resolves there.
const fs::path kAgentsBin = MORVANE_AGENTS_BIN;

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

// A temporary home with the pinned `claude` first on PATH, and a project
// below it whose servers come from all three scopes: "dup" from each, with
// the CLI printing the local one.
class RealClaude : public ::testing::Test {
 protected:
  // A failed ASSERT here stops the test before its body runs. The `.git` entry is made inside the
  // project directory, and server.js is written where node_server points.
  void SetUp() override {
    ASSERT_EQ(::access((kAgentsBin / "claude").c_str(), X_OK), 0)
        << "no pinned claude in " << kAgentsBin << ": scripts/setup installs it (tools/agents)";
    fs::create_directories(root_ / ".git");
    write_file(home_ / "server.js", kServer);
  }

  // The one definition that can answer MCP requests: the "files" server runs it, and it is the
  // only server any test expects as connected.
  ordered node_server() const {
    return {{"type", "stdio"}, {"command", "node"}, {"args", {(home_ / "server.js").string()}}};
  }
  // The endpoint list_mcp is expected to report for node_server: the command and its arguments
  // joined by spaces, as "echo local" and "sh -c exit 1" are elsewhere.
  std::string node_endpoint() const { return "node " + (home_ / "server.js").string(); }

  // Writes one server name to all three scopes: the user's under the top-level mcpServers, the
  // local one under the project's entry (keyed by path_text of root_ so it matches the directory
  // the tests enter), and the project's in root_/.mcp.json.
  void write_configs(bool trusted) {
    ordered member = {{"mcpServers",
                       {{"dup", {{"type", "stdio"}, {"command", "echo"}, {"args", {"local"}}}},
                        {"loc", {{"type", "sse"}, {"url", "http://127.0.0.1:9/sse"}}}}}};
    // Between the untrusted and trusted tests this flag changes only the status of "files", from
    // unknown to connected.
    if (trusted) member["hasTrustDialogAccepted"] = true;
    write_file(home_ / ".claude.json",
               ordered{{"mcpServers",
                        {{"files", node_server()},
                         {"notes", {{"type", "http"}, {"url", "http://127.0.0.1:9/mcp"}}},
                         {"dup", {{"type", "stdio"}, {"command", "echo"}, {"args", {"user"}}}}}},
                       {"projects", {{platform::path_text(root_), member}}}}
                   .dump());
    // These entries carry no "type", yet "proj" is expected to be listed with the stdio transport.
    write_file(root_ / ".mcp.json",
               R"({"mcpServers": {"dup": {"command": "echo", "args": ["project"]},
                                  "proj": {"command": "true"}}})");
  }

  // The records as "name | endpoint | transport | status | scope" lines,
  // and what `claude` printed, for the message of a failure.
  std::string listed() {
    std::string lines;
    for (const McpServerInfo& s : list_mcp()) {
      // Every test that goes through listed() also checks that no server in that list is managed
      // or carries a tool count.
      EXPECT_FALSE(s.managed) << s.name;
      EXPECT_EQ(s.tools, std::nullopt) << s.name;
      lines += s.name + " | " + s.endpoint + " | " + s.transport + " | " + s.status + " | " +
               s.scope + "\n";
    }
    return lines;
  }
  std::string printed() {
    const std::string args[] = {"mcp", "list"};
    // Runs `claude mcp list` itself, apart from list_mcp; the placeholder keeps a failure message
    // readable when no answer comes.
    return run_claude_with_timeout(args).value_or("(no answer)");
  }

  // What the card showed is what runs: each listed server resolves, by the
  // scope it was labelled with, to a definition printed as its endpoint.
  void expect_launch_runs_what_is_listed() {
    for (const McpServerInfo& s : list_mcp()) {
      // Resolves by the listed scope, so "dup" labelled local must yield "echo local" rather than
      // the user or project definition of the same name.
      const McpResolution resolution = resolve_mcp_refs(root_, {McpRef{s.name, s.scope, ""}});
      ASSERT_TRUE(resolution.missing.empty()) << s.name << " " << s.scope;
      EXPECT_EQ(server_endpoint(resolution.servers.at(s.name)), s.endpoint) << s.name;
    }
  }

  // Members are initialized in declaration order, so home_ must come before root_, which is built
  // from it.
  TempHome home_;
  ScopedEnv path_{"PATH", kAgentsBin.string() + ":" +
                              (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
  fs::path root_ = home_ / "work" / "proj";
};

TEST_F(RealClaude, UntrustedProjectWithOneNameInThreeScopes) {
  write_configs(false);
  ScopedCwd cwd(root_);
  const std::string out = printed();
  ASSERT_NE(out.find("MCP config diagnostics"), std::string::npos) << out;
  // "dup" keeps the third place of the user's list while carrying the local definition and scope,
  // and the project-only "proj" comes before the local-only "loc".
  EXPECT_EQ(listed(), "files | " + node_endpoint() + " | stdio | unknown | user\n" +
                          "notes | http://127.0.0.1:9/mcp | http | error | user\n"
                          "dup | echo local | stdio | error | local\n"
                          "proj | true | stdio | pending | project\n"
                          "loc | http://127.0.0.1:9/sse | http | error | local\n")
      << out;
  expect_launch_runs_what_is_listed();
}

TEST_F(RealClaude, TrustedProjectChecksItsServers) {
  write_configs(true);
  ScopedCwd cwd(root_);
  // The CLI output is used only in the failure message here, unlike the untrusted test, which also
  // checks it for diagnostics.
  EXPECT_EQ(listed(), "files | " + node_endpoint() + " | stdio | connected | user\n" +
                          "notes | http://127.0.0.1:9/mcp | http | error | user\n"
                          "dup | echo local | stdio | error | local\n"
                          "proj | true | stdio | pending | project\n"
                          "loc | http://127.0.0.1:9/sse | http | error | local\n")
      << printed();
  expect_launch_runs_what_is_listed();
}

TEST_F(RealClaude, FromTheHomeDirectoryOnlyTheUsersServers) {
  write_configs(true);
  ScopedCwd cwd(home_.path());
  // No project entry matches the home directory, so only user servers appear and "dup" resolves to
  // the user's "echo user".
  EXPECT_EQ(listed(), "files | " + node_endpoint() + " | stdio | connected | user\n" +
                          "notes | http://127.0.0.1:9/mcp | http | error | user\n"
                          "dup | echo user | stdio | error | user\n")
      << printed();
}

TEST_F(RealClaude, HostedAndFailingServers) {
  write_file(home_ / ".claude.json",
             json{{"mcpServers",
                   {{"broken", {{"type", "stdio"}, {"command", "sh"}, {"args", {"-c", "exit 1"}}}},
                    {std::string(kHostedServicePrefix) + "Fixture",
                     {{"type", "http"}, {"url", "http://127.0.0.1:9/hosted"}}}}}}
                 .dump());
  ScopedCwd cwd(home_.path());
  const auto servers = list_mcp();
  ASSERT_EQ(servers.size(), 2u) << printed();
  // The endpoint joins the arguments without quoting, so the single argument "exit 1" reads as two
  // words.
  EXPECT_EQ(servers[0], (McpServerInfo{"broken", "sh -c exit 1", "stdio", "error", false, "user",
                                       std::nullopt}));
  // A name with kHostedServicePrefix is reported as managed, with "managed" as its scope in place
  // of "user".
  EXPECT_EQ(servers[1], (McpServerInfo{std::string(kHostedServicePrefix) + "Fixture",
                                       "http://127.0.0.1:9/hosted", "http", "error", true,
                                       "managed", std::nullopt}));
}

TEST_F(RealClaude, NoServersIsTheEmptyList) {
  // No configuration is written, so the CLI reports no servers and list_mcp gives an empty list.
  ScopedCwd cwd(root_);
  const std::string out = printed();
  EXPECT_NE(out.find("No MCP servers configured"), std::string::npos) << out;
  EXPECT_EQ(listed(), "");
}

TEST_F(RealClaude, ReportsItsPinnedVersion) {
  // Fails when any other `claude` comes first on PATH.
  EXPECT_EQ(claude_version(), "2.1.348 (Claude Code)");
}

}  // namespace
}  // namespace morvane
