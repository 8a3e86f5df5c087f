/*
 * Tests how the output of `claude mcp list` is turned into records: status words, line shapes,
 * endpoints derived from definitions, scope lookup and the JSON form. list_mcp is then run end to
 * end against a FakeClaude reply and config files in a temporary home. The unit tests feed
 * parse_mcp_list single lines with an empty or hand-built ServerScopeMap. The McpListFiles fixture
 * writes user and project files so that each printed name meets a different mix of definitions,
 * and sets the current directory before listing. Records are compared through their JSON form, so
 * a mismatch prints every field.
 */
#include "mcp/mcp_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/path_text.h"
#include "testing/fake_claude.h"
#include "testing/host.h"
#include "text/utf8.h"

namespace morvane {
namespace {

using nlohmann::json;
using testing::FakeClaude;
using testing::FakeReply;
using testing::NoClaude;
using testing::ScopedCwd;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

// The same em dash that parse_line gives a server that no prefix rule or definition labels.
const std::string kNoScope = "\u2014";
// A copy of the build-set prefix, so no expectation depends on its value.
const std::string kHosted(kHostedServicePrefix);

// The listing never knows tools, so every expected record has none.
McpServerInfo server(std::string name, std::string endpoint, std::string transport,
                     std::string status, std::string scope = kNoScope, bool managed = false) {
  return {std::move(name), std::move(endpoint), std::move(transport), std::move(status),
          managed,         std::move(scope),    std::nullopt};
}

std::string describe(const std::vector<McpServerInfo>& servers) {
  return mcp_servers_to_json(servers);
}

TEST(McpList, StatusGlyphsAreTheTenMarks) {
  // One byte for "!" plus three UTF-8 bytes for each of the other nine marks, all between U+0800
  // and U+FFFF: 1 + 9 × 3 = 28.
  EXPECT_EQ(STATUS_GLYPHS.size(), 28u);
  EXPECT_EQ(text::count_scalars(STATUS_GLYPHS), 10u);
}

TEST(McpList, ClassifiesStatusTexts) {
  struct Case {
    const char* text;
    const char* status;
  };
  // "Disconnected" and "TERROR" match because "connected" and "error" are substrings of them.
  // "Authentication failed" holds "auth", which is tried before "fail". "● idle" holds no word, so
  // it is unknown.
  const Case cases[] = {
      {"✓ Connected", "connected"},
      {"Disconnected", "connected"},  // substrings, not words
      {"CONNECTED", "connected"},
      {"! Needs authentication", "needs-auth"},
      {"Authentication failed", "needs-auth"},
      {"⏸ Pending approval", "pending"},
      {"✗ Failed to connect", "error"},
      {"Error", "error"},
      {"TERROR", "error"},
      {"✗ FAILED TO CONNECT", "error"},
      // The words are tried in a fixed order, not in the order they stand.
      {"auth pending, then connected", "connected"},
      {"failed: pending auth", "needs-auth"},
      {"error while pending", "pending"},
      {"● idle", "unknown"},
      {"", "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_status(c.text), c.status) << c.text;
}

TEST(McpList, ParsesEachLineShape) {
  struct Case {
    std::string line;
    std::optional<McpServerInfo> record;
  };
  const Case cases[] = {
      {"files: npx -y server-files - ✓ Connected",
       server("files", "npx -y server-files", "stdio", "connected")},
      // Only the last " - " can split off a status, and only when what follows
      // starts with a mark or holds a known word.
      {"a: run - x - ✓ Connected", server("a", "run - x", "stdio", "connected")},
      {"a: tool - beta", server("a", "tool - beta", "stdio", "unknown")},
      {"a: cmd - ✗ Failed - timeout", server("a", "cmd - ✗ Failed - timeout", "stdio", "unknown")},
      {"a: cmd - failed", server("a", "cmd", "stdio", "error")},
      {"a: cmd - ● idle", server("a", "cmd", "stdio", "unknown")},
      {"a: cmd - ✔", server("a", "cmd", "stdio", "unknown")},
      {"a: cmd - Disconnected", server("a", "cmd", "stdio", "connected")},
      {"a: cmd - Authentication failed", server("a", "cmd", "stdio", "needs-auth")},
      {"a: cmd - Pending approval", server("a", "cmd", "stdio", "pending")},
      {"a: cmd - Error", server("a", "cmd", "stdio", "error")},
      {"a: cmd -", server("a", "cmd -", "stdio", "unknown")},
      // A status the CLI did not check has a hyphen for its mark.
      {"github: npx -y @modelcontextprotocol/server-github - - Not checked (folder not trusted; "
       "run `claude` here)",
       server("github", "npx -y @modelcontextprotocol/server-github", "stdio", "unknown")},
      {"a: run - x - - Failed to start", server("a", "run - x", "stdio", "error")},
      // A server disabled for the project: its status is split off too.
      {"u-off: cmd - \u2298 Disabled for this project (re-enable via /mcp)",
       server("u-off", "cmd", "stdio", "unknown")},
      // The first ": " splits the name; colons without a blank do not.
      {"a: cmd --opt: b", server("a", "cmd --opt: b", "stdio", "unknown")},
      {"plugin:x:y: npx srv - ✓ Connected",
       server("plugin:x:y", "npx srv", "stdio", "connected", "plugin", true)},
      {": cmd", server("", "cmd", "stdio", "unknown")},
      {"\u3000 a :  cmd \u00A0 - ✓ Connected \r", server("a", "cmd", "stdio", "connected")},
      {"a: cmd\u00A0- ✓ Connected", server("a", "cmd\u00A0- ✓ Connected", "stdio", "unknown")},
      // Transport: a final (sse) or (http) in any case, or a web URL.
      {"a: http://h/sse (SSE) - ✗ Failed to connect", server("a", "http://h/sse", "http", "error")},
      {"a: npx srv (http)", server("a", "npx srv", "http", "unknown")},
      {"a: npx srv ( Http )", server("a", "npx srv", "http", "unknown")},
      {"a: npx srv (beta)", server("a", "npx srv (beta)", "stdio", "unknown")},
      {"a: npx (sse) srv (beta)", server("a", "npx (sse) srv (beta)", "stdio", "unknown")},
      {"a: npx srv ()", server("a", "npx srv ()", "stdio", "unknown")},
      {"a: https://x/mcp", server("a", "https://x/mcp", "http", "unknown")},
      {"a: HTTP://x/mcp", server("a", "HTTP://x/mcp", "stdio", "unknown")},
      // The hosted service's prefix, after the plugin test, case-sensitive.
      {kHosted + "Gmail: https://g/mcp - ! Needs authentication",
       server(kHosted + "Gmail", "https://g/mcp", "http", "needs-auth", "managed", true)},
      {"Claude.ai Gmail: https://g/mcp",
       server("Claude.ai Gmail", "https://g/mcp", "http", "unknown")},
      {"PLUGIN:x: cmd", server("PLUGIN:x", "cmd", "stdio", "unknown")},
      // No record: blank, no ": ", or ": " only in the status part.
      {"", std::nullopt},
      {"   \t", std::nullopt},
      {"Checking MCP server health…", std::nullopt},
      {"No MCP servers configured. Use `claude mcp add` to add a server.", std::nullopt},
      {"a:b - ✓ Connected: yes", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case is a whole input of one line, so a line yields one record or none.
    const auto records = parse_mcp_list(c.line, {});
    if (c.record) {
      EXPECT_EQ(describe(records), describe({*c.record})) << c.line;
    } else {
      EXPECT_EQ(describe(records), "[]") << c.line;
    }
  }
}

TEST(McpList, KeepsTheOrderAndTheDuplicatesOfTheLines) {
  // The scope map defines only "b", with the endpoint "x", so both "b" lines get user scope and
  // the other names get the em dash.
  const ServerScopeMap scopes = {{"b", {{"user", "x"}}}};
  // The health line has no ": " and is skipped. The blank line before any server does not end the
  // list. Every \r before \n is stripped.
  const auto records =
      parse_mcp_list("Checking MCP server health…\r\n\r\nb: x\r\na: y\nb: x\nc: z", scopes);
  EXPECT_EQ(describe(records), describe({server("b", "x", "stdio", "unknown", "user"),
                                         server("a", "y", "stdio", "unknown"),
                                         server("b", "x", "stdio", "unknown", "user"),
                                         server("c", "z", "stdio", "unknown")}));
}

TEST(McpList, EndsAtTheBlankLineAfterTheServers) {
  // The blank line after "b: y" ends the list. Otherwise the diagnostics line with "see: " and the
  // later "c: z" would become records.
  const auto records = parse_mcp_list(
      "Checking MCP server health…\n\na: x - ✓ Connected\nb: y\n\n"
      "MCP config diagnostics ⚠\n\n"
      "For help configuring MCP servers, see: https://example.invalid/mcp\n\n"
      "[Conflicting scopes]\n"
      "├ Server \"a\" is defined in multiple scopes with different endpoints: user (x), "
      "project (z).\n"
      "└ Keep the correct endpoint and remove the others: `claude mcp remove a -s user`\n"
      "c: z\n",
      {});
  EXPECT_EQ(describe(records), describe({server("a", "x", "stdio", "connected"),
                                         server("b", "y", "stdio", "unknown")}));
}

TEST(McpList, ScopeMapNeverOverridesThePrefixRules) {
  // Both names also have user and project definitions whose endpoints match, yet the name prefixes
  // decide first.
  const ServerScopeMap scopes = {{"plugin:p:s", {{"user", "a"}}},
                                 {kHosted + "x", {{"project", "b"}}}};
  const auto records = parse_mcp_list("plugin:p:s: a\n" + kHosted + "x: b", scopes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].scope, "plugin");
  EXPECT_EQ(records[1].scope, "managed");
}

TEST(McpList, JsonFormHasTheSevenKeysInOrder) {
  EXPECT_EQ(mcp_servers_to_json({}), "[]");
  // The quote in the name is escaped, and an unknown tools count prints as null.
  EXPECT_EQ(mcp_servers_to_json({server("a\"", "x", "stdio", "pending", "plugin", true)}),
            R"([{"name":"a\"","endpoint":"x","transport":"stdio","status":"pending",)"
            R"("managed":true,"scope":"plugin","tools":null}])");
}

TEST(ServerEndpoint, IsWhatTheCliPrintsForTheDefinition) {
  struct Case {
    const char* definition;
    std::optional<std::string> endpoint;
  };
  // The url is used for "http" and "sse" even when a command is present. A url without such a type
  // falls back to the command, and with none there is nothing. One non-string arg gives nothing.
  // Args are joined with single blanks without quoting, so "exit 1" stays bare. env is ignored.
  const Case cases[] = {
      {R"({"command": "npx", "args": ["-y", "srv"]})", "npx -y srv"},
      {R"({"type": "stdio", "command": "true"})", "true"},
      {R"({"command": "true", "args": []})", "true"},
      {R"({"command": "sh", "args": ["-c", "exit 1"], "env": {"A": "1"}})", "sh -c exit 1"},
      {R"({"type": "http", "url": "http://h/mcp", "command": "x"})", "http://h/mcp"},
      {R"({"type": "sse", "url": "http://h/sse"})", "http://h/sse"},
      {R"({"type": "http"})", std::nullopt},
      {R"({"command": "x", "args": ["a", 1]})", std::nullopt},
      {R"({"url": "http://h/mcp"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"("npx srv")", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_endpoint(json::parse(c.definition)), c.endpoint) << c.definition;
  }
}

TEST(CollectServerScopes, AddsADefinitionOfEveryServerInItsScope) {
  ServerScopeMap scopes;
  // "other" is not "mcpServers", so its "b" is not read. The user file's null "b" still counts as
  // a definition, with no endpoint.
  const json local = json::parse(R"({"mcpServers": {"a": {"command": "x"}}, "other": {"b": {}}})");
  const json user = json::parse(R"({"mcpServers": {"a": {"command": "y"}, "b": null}})");
  collect_server_scopes(local, "local", scopes);
  collect_server_scopes(user, "user", scopes);
  const std::vector<ServerDefinition> a = {{"local", "x"}, {"user", "y"}};
  const std::vector<ServerDefinition> b = {{"user", std::nullopt}};
  EXPECT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes.at("a"), a);
  EXPECT_EQ(scopes.at("b"), b);

  // A top-level array or string, an array "mcpServers", and a differently named member each add
  // nothing.
  for (const char* unusable :
       {R"([1])", R"("x")", R"({"mcpServers": [1]})", R"({"mcp": {"a": 1}})"}) {
    ServerScopeMap none;
    collect_server_scopes(json::parse(unusable), "user", none);
    EXPECT_TRUE(none.empty()) << unusable;
  }
}

TEST(ScopeOf, TheScopeWhoseDefinitionWasPrintedElseLocalUserProject) {
  const ServerScopeMap scopes = {
      {"all", {{"local", "echo local"}, {"user", "echo user"}, {"project", "echo project"}}},
      {"twice", {{"user", "same"}, {"project", "same"}}},
      {"unprintable", {{"user", std::nullopt}, {"project", std::nullopt}}},
  };
  struct Case {
    const char* name;
    const char* endpoint;
    std::optional<std::string> scope;
  };
  // "echo other" and "echo  user" (two blanks) match no definition byte for byte, so the first,
  // local, wins. Both "twice" definitions match, so user, the earlier one, wins. Definitions
  // without an endpoint never equal "x". An undefined name has no scope.
  const Case cases[] = {
      {"all", "echo local", "local"},     {"all", "echo user", "user"},
      {"all", "echo project", "project"}, {"all", "echo other", "local"},
      {"all", "echo  user", "local"},     {"twice", "same", "user"},
      {"twice", "other", "user"},         {"unprintable", "x", "user"},
      {"nowhere", "x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scope_of(scopes, c.name, c.endpoint), c.scope) << c.name << " " << c.endpoint;
  }
}

// A home with a project below it, `claude` printing one line per name, each
// with the endpoint "a", and the program started in a subdirectory of the
// project. Where a name is defined more than once, one definition or none
// prints as "a".
class McpListFiles : public ::testing::Test {
 protected:
  // user-project prints "a" in user scope. user-local is "u" in user and "l" in the member.
  // "user", "local" and "project" have no command, so they never print as "a".
  void write_user_config(const std::string& projects_key) {
    const json a = {{"command", "a"}};
    write_file(
        home_ / ".claude.json",
        json{
            {"mcpServers", {{"user-project", a}, {"user-local", {{"command", "u"}}}, {"user", {}}}},
            {"projects",
             {{projects_key,
               {{"mcpServers",
                 {{"user-local", {{"command", "l"}}},
                  {"local", {}},
                  {"local-project", {{"command", "l"}}}}}}}}},
        }
            .dump());
  }
  // Here user-project prints "p" and local-project prints "a", so only the project definition of
  // local-project matches.
  void write_project_config() {
    write_file(root_ / ".mcp.json", R"({"mcpServers": {"user-project": {"command": "p"},
                                          "local-project": {"command": "a"}, "project": {}}})");
  }
  // Maps each name to its scope. The reply's names are all distinct, so no entry is lost.
  std::map<std::string, std::string> scopes_listed() {
    std::map<std::string, std::string> out;
    for (const auto& s : list_mcp()) out[s.name] = s.scope;
    return out;
  }

  TempHome home_;
  std::filesystem::path root_ = home_ / "work" / "proj";
  // Every line has the endpoint "a" and no status.
  FakeClaude claude_{
      FakeReply{"user-project: a\nuser-local: a\nuser: a\nlocal: a\nlocal-project: a\n"
                "project: a\nplugin:p:user: a\nnowhere: a\n"}};
};

// Traced: user-project matches user ("a") over project ("p"). user-local matches neither "l" nor
// "u", so the first, local, wins. local-project matches project. "nowhere" has no definition.
// "plugin:p:user" takes the plugin prefix.
TEST_F(McpListFiles, EachServerHasTheScopeItsPrintedEndpointComesFrom) {
  write_user_config(platform::path_text(root_));
  write_project_config();
  std::filesystem::create_directories(root_ / "src" / "deep");
  // The expected scopes show the files under root_ are read although the process starts two levels
  // below it.
  ScopedCwd cwd(root_ / "src" / "deep");
  // Matched: user-project (user), local-project (project). No definition
  // matches user-local: local comes first, as the CLI prefers it.
  EXPECT_EQ(scopes_listed(), (std::map<std::string, std::string>{{"user-project", "user"},
                                                                 {"user-local", "local"},
                                                                 {"user", "user"},
                                                                 {"local", "local"},
                                                                 {"local-project", "project"},
                                                                 {"project", "project"},
                                                                 {"plugin:p:user", "plugin"},
                                                                 {"nowhere", kNoScope}}));
}

// Elsewhere a trailing separator names another folder; on Windows, where
// claude spells one folder in several ways, it names the root.
TEST_F(McpListFiles, ProjectMemberSpellsTheRootAsTheSystemDoes) {
  // The member key ends in "/". Outside Windows, local's only definition is then unreachable, and
  // user-local keeps only its user definition. No .mcp.json is written here.
  write_user_config(platform::path_text(root_) + "/");
  std::filesystem::create_directories(root_ / ".git");
  ScopedCwd cwd(root_);
  const auto scopes = scopes_listed();
  const bool windows = testing::windows_host();
  EXPECT_EQ(scopes.at("local"), windows ? "local" : kNoScope);
  EXPECT_EQ(scopes.at("user-local"), windows ? "local" : "user");
  EXPECT_EQ(scopes.at("project"), kNoScope);
}

TEST_F(McpListFiles, WithoutAProjectOnlyUserScopesAreKnown) {
  // The member is keyed by the home itself, and the home gets its own .mcp.json. The expectations
  // show neither is read when the home is the current directory.
  write_user_config(platform::path_text(home_.path()));
  write_file(home_ / ".mcp.json", R"({"mcpServers": {"project": {}}})");
  ScopedCwd cwd(home_.path());
  const auto scopes = scopes_listed();
  EXPECT_EQ(scopes.at("user-project"), "user");
  EXPECT_EQ(scopes.at("local"), kNoScope);
  EXPECT_EQ(scopes.at("project"), kNoScope);
}

TEST_F(McpListFiles, UnusableFilesContributeNothing) {
  struct Case {
    std::string user_config;
    std::string project_config;
    std::string project_scope;
  };
  // The user files are invalid: not JSON, holding a 0xFF byte, a top-level array, or trailing
  // text. The project files are, in turn, valid, an array, a string "mcpServers", and two bytes
  // that are not JSON.
  const Case cases[] = {
      {"{not json", R"({"mcpServers": {"project": {}}})", "project"},
      {"{\"mcpServers\": {\"user\": {}}, \"x\": \"\xff\"}", "[]", kNoScope},
      {R"([{"mcpServers": {"user": {}}}])", R"({"mcpServers": "project"})", kNoScope},
      {R"({"mcpServers": {"user": {}}} trailing)", "\xef\xbb", kNoScope},
  };
  std::filesystem::create_directories(root_ / ".claude");
  ScopedCwd cwd(root_);
  for (const auto& c : cases) {
    write_file(home_ / ".claude.json", c.user_config);
    write_file(root_ / ".mcp.json", c.project_config);
    const auto scopes = scopes_listed();
    // All eight reply lines are still listed whatever the files hold.
    EXPECT_EQ(scopes.size(), 8u);
    EXPECT_EQ(scopes.at("user"), kNoScope) << c.user_config;
    EXPECT_EQ(scopes.at("project"), c.project_scope) << c.project_config;
  }
}

TEST(McpListRun, NoAnswerFromClaudeIsTheEmptyList) {
  TempHome home;
  ScopedCwd cwd(home.path());
  write_file(home / ".claude.json", R"({"mcpServers": {"a": {}}})");
  {
    // With no `claude` to run, the listing is empty and the user file is not consulted.
    NoClaude none;
    EXPECT_TRUE(list_mcp().empty());
  }
  {
    // Text only on the error stream, with a failing exit, gives no records.
    FakeClaude claude(FakeReply{.err = "a: cmd - ✓ Connected\n", .exit_code = 1});
    EXPECT_TRUE(list_mcp().empty());
  }
  {
    // A nonzero exit does not discard the standard output: "a" is parsed and scoped user from the
    // home's file.
    FakeClaude claude(FakeReply{.out = "a: cmd - ✓ Connected\n", .exit_code = 1});
    EXPECT_EQ(describe(list_mcp()), describe({server("a", "cmd", "stdio", "connected", "user")}));
  }
}

}  // namespace
}  // namespace morvane
