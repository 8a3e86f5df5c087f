// The server-reading tests' shared fixture: a temp home whose
// ~/.claude.json holds user and local servers of a working directory that
// has its own .mcp.json. Used by mcp_config_test.cpp and
// mcp_config_posix_test.cpp.
#pragma once

#include <string>

#include "mcp/mcp_config.h"
#include "testing/temp_home.h"

namespace morvane::testing {

inline McpRef ref(std::string name, std::string scope) { return McpRef{name, scope, "ignored"}; }

struct McpHome {
  TempHome home;
  TempDir work;
  McpHome() {
    const std::string wd = work.path().string();
    write_file(home / ".claude.json",
               R"({
      "mcpServers": {"shared": {"command": "user-cmd"}, "zeta": {"url": "z"}, "alpha": "a text"},
      "projects": {")" +
                   wd +
                   R"(": {"mcpServers": {"loc": {"command": "local", "env": {"B": "2", "A": "1"}}}},
                   ")" +
                   wd + R"(/": {"mcpServers": {"slash": null}}}
    })");
    write_file(work / ".mcp.json", R"({"mcpServers": {"shared": {"command": "project-cmd"}}})");
  }
};

}  // namespace morvane::testing
