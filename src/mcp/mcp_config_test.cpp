/*
 * Tests resolve_mcp_refs, project_member, collect_server_configs and mcp_config_text against a
 * temporary home and working directory. McpHome writes a user file with three user servers, plus a
 * local member keyed by the working directory's exact text and a second member keyed with a
 * trailing slash. It also writes a project file that redefines "shared". Each resolve test builds
 * one McpHome and checks which file each reference reads. Cases that depend on the host branch on
 * windows_host.
 */
#include "mcp/mcp_config.h"

#include <gtest/gtest.h>

#include "mcp/config_file.h"
#include "platform/path_text.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

using nlohmann::json;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;
using Names = std::vector<std::string>;

// Resolution reads only the name and the scope, so the third member gets a filler text.
McpRef ref(std::string name, std::string scope) { return McpRef{name, scope, "ignored"}; }

// A temp home whose ~/.claude.json holds user and local servers of a
// working directory that has its own .mcp.json.

struct McpHome {
  TempHome home;
  TempDir work;
  McpHome() {
    const std::string wd = work.path().string();
    json config = json::parse(
        R"({"mcpServers": {"shared": {"command": "user-cmd"}, "zeta": {"url": "z"}, "alpha": "a text"}})");
    // Setting the key through nlohmann::json escapes the directory's path, so the written file
    // stays valid JSON even when the path holds backslashes.
    config["projects"][wd] = json::parse(
        R"({"mcpServers": {"loc": {"command": "local", "env": {"B": "2", "A": "1"}}}})");
    // The trailing-slash member holds "slash". Where only the exact key is read, a local reference
    // to "slash" cannot reach it.
    config["projects"][wd + "/"] = json::parse(R"({"mcpServers": {"slash": null}})");
    write_file(home / ".claude.json", config.dump());
    write_file(work / ".mcp.json", R"({"mcpServers": {"shared": {"command": "project-cmd"}}})");
  }
};

TEST(ResolveMcpRefs, UnresolvableNamesAreMissingInReferenceOrder) {
  McpHome h;
  // Each reference fails for its own reason: "plugin" and "managed" have no map, "loc" exists only
  // in local, "User" differs from "user" in case, "nope" is defined nowhere (both copies are
  // recorded), and "slash" sits under the slash-suffixed key.
  const auto got = resolve_mcp_refs(
      h.work.path(),
      {ref("shared", "plugin"), ref("shared", "managed"), ref("loc", "user"), ref("shared", "User"),
       ref("nope", "user"), ref("nope", "user"), ref("slash", "local")});
  EXPECT_TRUE(got.servers.empty());
  EXPECT_EQ(got.missing, (Names{"shared", "shared", "loc", "shared", "nope", "nope", "slash"}));

  // The "projects" key must be the directory's text exactly: no trailing
  // separator. On Windows, where claude writes one folder several ways, a
  // trailing separator names the same folder.
  const auto trailing = resolve_mcp_refs(h.work.path() / "", {ref("loc", "local")});
  EXPECT_EQ(trailing.missing, testing::windows_host() ? Names{} : Names{"loc"});
}

TEST(ResolveMcpRefs, EachScopeReadsOnlyItsOwnFile) {
  McpHome h;
  const auto got = resolve_mcp_refs(h.work.path(), {ref("shared", "user"), ref("loc", "local"),
                                                    ref("zeta", "user"), ref("alpha", "user")});
  // The file writes env as B then A, but object equality ignores that order, so only the contents
  // are checked.
  EXPECT_EQ(got.servers, json::parse(R"({"shared": {"command": "user-cmd"},
      "loc": {"command": "local", "env": {"A": "1", "B": "2"}}, "zeta": {"url": "z"},
      "alpha": "a text"})"));
  EXPECT_EQ(got.missing, Names{});

  // The same name in project scope reads .mcp.json's "project-cmd", not the user file's
  // "user-cmd".
  const auto project = resolve_mcp_refs(h.work.path(), {ref("shared", "project")});
  EXPECT_EQ(project.servers, json::parse(R"({"shared": {"command": "project-cmd"}})"));
}

// claude on Windows writes one folder with varying drive-letter case and
// separators; there such keys name the same project, elsewhere only bytes do.
TEST(ProjectMember, WindowsSpellingsOfTheSameFolder) {
  // Four keys spell folders differently, in drive-letter case, separators, trailing separator and
  // the case of "users".
  const json config = json::parse(R"({"projects": {
      "c:/Users/u/proj/": {"n": "loose"},
      "C:\\Users\\u\\both": {"n": "exact"}, "c:/users/u/both": {"n": "other case"},
      "C:/Users/u/both/": {"n": "loose"}}})");
  struct Case {
    const char* dir;
    platform::PathSpelling spelling;
    const char* found;  // the member's "n", or nullptr
  };
  using platform::PathSpelling;
  const Case cases[] = {
      {"C:\\Users\\u\\proj", PathSpelling::kWindows, "loose"},
      {"C:\\Users\\u\\proj", PathSpelling::kExact, nullptr},
      {"C:\\Users\\U\\proj", PathSpelling::kWindows, nullptr},
      {"C:\\Users\\u\\both", PathSpelling::kWindows, "exact"},
      {"C:\\Users\\u", PathSpelling::kWindows, nullptr},
  };
  for (const Case& c : cases) {
    const json* member = project_member(config, platform::path_from_text(c.dir), c.spelling);
    if (c.found == nullptr) {
      EXPECT_EQ(member, nullptr) << c.dir;
    } else {
      ASSERT_NE(member, nullptr) << c.dir;
      EXPECT_EQ(member->at("n"), c.found) << c.dir;
    }
  }
}

TEST(ResolveMcpRefs, ALocalServerUnderAnotherSpellingOfTheFolderOnWindowsOnly) {
  TempHome home;
  TempDir work;
  // Builds another spelling of the directory, for example "C:\\tmp\\w" becomes "c:/tmp/w/" and
  // "/tmp/w" becomes "/tmp/w/". Only the Windows lookup accepts it.
  std::string key = platform::path_text(work.path());
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  // The drive letter is lowered only when the second character is a colon.
  if (key.size() > 1 && key[1] == ':' && key[0] >= 'A' && key[0] <= 'Z') key[0] += 'a' - 'A';
  key += '/';
  json config;
  config["projects"][key]["mcpServers"]["loc"] = {{"command", "local"}};
  write_file(home / ".claude.json", config.dump());
  const auto got = resolve_mcp_refs(work.path(), {ref("loc", "local")});
  if (testing::windows_host()) {
    EXPECT_EQ(got.servers, json::parse(R"({"loc": {"command": "local"}})"));
    EXPECT_EQ(got.missing, Names{});
  } else {
    EXPECT_EQ(got.missing, Names{"loc"});
  }
}

TEST(ResolveMcpRefs, LaterReferenceOfTheSameNameWins) {
  McpHome h;
  const auto got = resolve_mcp_refs(
      h.work.path(), {ref("shared", "user"), ref("shared", "user"), ref("shared", "project")});
  EXPECT_EQ(got.servers, json::parse(R"({"shared": {"command": "project-cmd"}})"));
  EXPECT_EQ(resolve_mcp_refs(h.work.path(), {}).servers, json::object());
}

TEST(ResolveMcpRefs, BrokenFilesHoldNoServers) {
  TempHome home;
  TempDir work;
  // The user file is cut off after a comma, so it does not parse. The project file's "mcpServers"
  // is an array, which collect_server_configs ignores. Both references therefore go to missing.
  write_file(home / ".claude.json", "{\"mcpServers\": {\"a\": 1},");
  write_file(work / ".mcp.json", "{\"mcpServers\": [\"a\"]}");
  const auto got = resolve_mcp_refs(work.path(), {ref("a", "user"), ref("a", "project")});
  EXPECT_EQ(got.missing, (Names{"a", "a"}));
}

TEST(CollectServerConfigs, ReplacesSameNamesAndIgnoresOtherShapes) {
  json map = {{"a", 1}};
  // "a" is replaced by 2 and "b" keeps null as its value. The next two calls, with a non-object
  // "mcpServers" and an array document, change nothing.
  collect_server_configs(json::parse(R"({"mcpServers": {"a": 2, "b": null}})"), map);
  collect_server_configs(json::parse(R"({"mcpServers": 5})"), map);
  collect_server_configs(json::parse(R"([1])"), map);
  EXPECT_EQ(map, json::parse(R"({"a": 2, "b": null})"));
}

TEST(McpConfigText, PrettySortedWithoutFinalLineBreak) {
  // An empty resolution still prints the "mcpServers" object, indented by two spaces, with no
  // final line break.
  EXPECT_EQ(mcp_config_text({}).value(), "{\n  \"mcpServers\": {}\n}");
  McpResolution r;
  // Keys are sorted at every level: alpha before zeta, headers before url, a before b. The é stays
  // raw UTF-8 while the quotes are escaped.
  r.servers["zeta"] = json::parse(R"({"url": "z", "headers": {"b": 1, "a": [true, null]}})");
  r.servers["alpha"] = "caf\u00e9 \"q\"";
  EXPECT_EQ(mcp_config_text(r).value(),
            "{\n"
            "  \"mcpServers\": {\n"
            "    \"alpha\": \"caf\u00e9 \\\"q\\\"\",\n"
            "    \"zeta\": {\n"
            "      \"headers\": {\n"
            "        \"a\": [\n"
            "          true,\n"
            "          null\n"
            "        ],\n"
            "        \"b\": 1\n"
            "      },\n"
            "      \"url\": \"z\"\n"
            "    }\n"
            "  }\n"
            "}");
}

}  // namespace
}  // namespace morvane
