// The fixture's JSON holds the working directory's path unescaped, which
// only a POSIX path keeps valid; the cases every system runs are in
// mcp_config_test.cpp.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp/mcp_config.h"
#include "mcp/mcp_config_test_support.h"

namespace morvane {
namespace {

using nlohmann::json;
using testing::McpHome;
using testing::ref;
using Names = std::vector<std::string>;

TEST(ResolveMcpRefs, EachScopeReadsOnlyItsOwnFile) {
  McpHome h;
  const auto got = resolve_mcp_refs(h.work.path(), {ref("shared", "user"), ref("loc", "local"),
                                                    ref("zeta", "user"), ref("alpha", "user")});
  EXPECT_EQ(got.servers, json::parse(R"({"shared": {"command": "user-cmd"},
      "loc": {"command": "local", "env": {"A": "1", "B": "2"}}, "zeta": {"url": "z"},
      "alpha": "a text"})"));
  EXPECT_EQ(got.missing, Names{});

  const auto project = resolve_mcp_refs(h.work.path(), {ref("shared", "project")});
  EXPECT_EQ(project.servers, json::parse(R"({"shared": {"command": "project-cmd"}})"));
}

}  // namespace
}  // namespace morvane
