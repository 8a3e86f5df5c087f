/*
 * Checks resize_edge against a table of points in a 100 × 50 view: a point within five pixels of a
 * side or corner gives that edge, and a point just inside gives none.
 */
#include "shell/gtk/frameless.h"

#include <gtest/gtest.h>

namespace morvane::shell::gtk {
namespace {

struct EdgeCase {
  double x, y;
  // nullopt where the point lies in no resize band.
  std::optional<GdkWindowEdge> edge;
};

TEST(ResizeEdge, TheOuterFivePixelsOfEachSideAndCorner) {
  // A 100 × 50 view: pixels 0–4 and 95–99 across, 0–4 and 45–49 down.
  const EdgeCase cases[] = {
      {0, 0, GDK_WINDOW_EDGE_NORTH_WEST},   {4.9, 4.9, GDK_WINDOW_EDGE_NORTH_WEST},
      {99, 0, GDK_WINDOW_EDGE_NORTH_EAST},  {0, 49, GDK_WINDOW_EDGE_SOUTH_WEST},
      {95, 45, GDK_WINDOW_EDGE_SOUTH_EAST}, {50, 0, GDK_WINDOW_EDGE_NORTH},
      {50, 49, GDK_WINDOW_EDGE_SOUTH},      {0, 25, GDK_WINDOW_EDGE_WEST},
      {99, 25, GDK_WINDOW_EDGE_EAST},       {5, 5, std::nullopt},
      {94.9, 44.9, std::nullopt},           {50, 25, std::nullopt},
  };
  for (const EdgeCase& c : cases) {
    // The streamed coordinates name the failing case in the test output.
    EXPECT_EQ(resize_edge(c.x, c.y, 100, 50), c.edge) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace morvane::shell::gtk
