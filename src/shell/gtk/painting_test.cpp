/*
 * Checks has_render_node on temporary folders of empty files: only a renderD entry makes it true,
 * and a folder that does not exist gives false.
 */
#include "shell/gtk/painting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testing/temp_home.h"

namespace morvane::shell::gtk {
namespace {

TEST(RenderNode, OnlyARenderNodeCounts) {
  struct Case {
    const char* what;
    std::vector<const char*> entries;
    bool expected;
  };
  const Case cases[] = {
      {"no entries", {}, false},
      {"a display card only", {"card0"}, false},
      {"a render node", {"card0", "renderD128"}, true},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    // Empty files are enough, because the check reads only names and access rights.
    for (const char* name : c.entries) std::ofstream(dir.path() / name) << "";
    EXPECT_EQ(has_render_node(dir.path()), c.expected) << c.what;
  }
  EXPECT_FALSE(has_render_node("/nonexistent/dri")) << "no folder at all";
}

}  // namespace
}  // namespace morvane::shell::gtk
