#include "delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using orvanta::contour::delaunay_triangulate;

// A unit square with its centre: four triangles around vertex 4. Repeats of the centre, placed
// before, among and after the other points, leave the same four triangles on its first index.
TEST(Delaunay, ExactRepeatsAreOneVertexUnderTheFirstIndex) {
  struct Case {
    std::vector<double> x, y;
    unsigned centre;  // first index of the centre
  };
  const Case cases[] = {
      {{0, 1, 0, 1, 0.5}, {0, 0, 1, 1, 0.5}, 4},
      {{0, 1, 0, 1, 0.5, 0.5, 0.5}, {0, 0, 1, 1, 0.5, 0.5, 0.5}, 4},
      {{0.5, 0, 1, 0.5, 0, 1, 0.5}, {0.5, 0, 0, 0.5, 1, 1, 0.5}, 0},
      {{0, 0.5, 1, 0.5, 0, 0.5, 1}, {0, 0.5, 0, 0.5, 1, 0.5, 1}, 1},
  };
  for (const Case& k : cases) {
    const auto result = delaunay_triangulate(k.x, k.y, 10);
    ASSERT_EQ(result.triangles.size(), 4u) << "centre " << k.centre;
    for (const auto& t : result.triangles)
      EXPECT_EQ(std::count(t.begin(), t.end(), 10 + k.centre), 1) << "centre " << k.centre;
  }
}

}  // namespace
