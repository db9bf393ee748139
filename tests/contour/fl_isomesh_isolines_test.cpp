#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "fl_isomesh.h"
#include "grid_fixture.h"

namespace {

using orvanta::test::add_half_cell;
using orvanta::test::fill_grid;
using orvanta::test::make_cell;
using Point = std::array<double, 2>;

constexpr double kZMin = -0.25;
constexpr double kLevel = 1.0;  // offset from z_min
constexpr double kCorners[3][2] = {{0, 0}, {4, 0}, {0, 4}};

// The triangle (0, 0), (4, 0), (0, 4) as work_tri, its vertices offsets above z_min.
void load_triangle(fl_isomesh& c, const std::array<double, 3>& offsets) {
  c.z_min = kZMin;
  for (std::size_t v = 0; v < 3; ++v)
    c.work_tri.vert[v].coord = {kCorners[v][0], kCorners[v][1], kZMin + offsets[v]};
}

void set_levels(fl_isomesh& c, double z_min, double z_max, unsigned n_levels) {
  c.z_min = z_min;
  c.z_max = z_max;
  c.n_levels = n_levels;
}

Point line_end(const fl_isomesh& c, std::size_t e) {
  return {c.work_line.vert[e].coord[0], c.work_line.vert[e].coord[1]};
}

// One case of each segment kind, with the order of its two ends.
TEST(Isolines, EachSegmentKindJoinsItsPointsInOrder) {
  struct Case {
    std::array<double, 3> offsets;
    int kind;
    Point first, second;
  };
  const Case cases[] = {
      {{1, 1, 0}, 1, {0, 0}, {4, 0}},
      {{0, 1, 1}, 2, {4, 0}, {0, 4}},
      {{1, 2, 1}, 3, {0, 4}, {0, 0}},
      {{1, 0, 2}, 4, {0, 0}, {2, 2}},
      {{0, 2, 1}, 5, {0, 4}, {2, 0}},
      {{0, 1, 2}, 6, {4, 0}, {0, 2}},  // P1 to the midpoint of P0-P2
      {{2, 0, 0}, 7, {0, 2}, {2, 0}},
      {{3, 0, 0}, 7, {0, 8.0 / 3}, {8.0 / 3, 0}},  // crossings measured from the first end
      {{0, 0, 2}, 8, {2, 2}, {0, 2}},              // midpoints of P1-P2 and P0-P2
      {{0, 2, 0}, 9, {2, 0}, {2, 2}},
  };
  for (const auto& k : cases) {
    fl_isomesh c;
    load_triangle(c, k.offsets);
    ASSERT_EQ(c.triangle_type_(kLevel), k.kind);
    c.line_interpolation_(kLevel, static_cast<unsigned>(k.kind));
    for (std::size_t a = 0; a < 2; ++a) {
      EXPECT_DOUBLE_EQ(line_end(c, 0)[a], k.first[a]) << "kind " << k.kind;
      EXPECT_DOUBLE_EQ(line_end(c, 1)[a], k.second[a]) << "kind " << k.kind;
    }
  }
}

// All 27 side combinations against the level set of the plane over the triangle: a segment
// exactly where that set is a segment (not a single touching vertex, not the whole triangle),
// with the same two ends. Offsets 0, 1, 2 put every crossing at the middle of its edge.
TEST(Isolines, EverySideCombinationTracesTheLevelSet) {
  const std::size_t edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int code = 0; code < 27; ++code) {
    const std::array<int, 3> side = {code / 9, code / 3 % 3, code % 3};
    fl_isomesh c;
    load_triangle(c, {double(side[0]), double(side[1]), double(side[2])});
    const int kind = c.triangle_type_(kLevel);
    EXPECT_EQ(c.vertex_side, side);

    std::vector<Point> level_set;
    for (std::size_t v = 0; v < 3; ++v)
      if (side[v] == 1) level_set.push_back({kCorners[v][0], kCorners[v][1]});
    for (const auto& e : edges)
      if ((side[e[0]] - 1) * (side[e[1]] - 1) < 0)
        level_set.push_back({(kCorners[e[0]][0] + kCorners[e[1]][0]) / 2,
                             (kCorners[e[0]][1] + kCorners[e[1]][1]) / 2});
    const bool segment = level_set.size() == 2;
    EXPECT_EQ(kind != 0, segment) << "sides " << side[0] << side[1] << side[2];

    c.work_line.vert[0].coord = {-7, -7};
    c.line_interpolation_(kLevel, static_cast<unsigned>(kind));
    std::vector<Point> ends = {line_end(c, 0), line_end(c, 1)};
    if (!segment) {
      EXPECT_EQ(ends[0], (Point{-7, -7})) << "no segment leaves the work line as it was";
      continue;
    }
    std::sort(ends.begin(), ends.end());
    std::sort(level_set.begin(), level_set.end());
    EXPECT_EQ(ends, level_set) << "sides " << side[0] << side[1] << side[2];
  }
}

// Corner heights -0.5, -0.25, 0, -0.25 give equal diagonal sums, so the cell is cut along the
// diagonal 1-3, which lies on the level -0.25: each of its two triangles traces it. The lowest
// and highest corners only touch their levels. The half cell follows with its own segment.
TEST(Isolines, ASharedEdgeOnTheLevelIsTracedByBothTriangles) {
  fl_isomesh c;
  c.grid_cells.add(make_cell(0, 0, 1, 1, {-0.5, -0.25, 0, -0.25}));
  add_half_cell(c, {{{1, 0, -0.5}, {2, 0, -0.25}, {2, 1, 0}}}, 3);
  set_levels(c, -0.5, 0, 2);
  c.eval_contour_map(true);

  const std::vector<std::array<double, 3>> expected = {
      {1, 0, -0.25}, {0, 1, -0.25},  // triangle 3, 2, 1 from its third vertex to its first
      {0, 1, -0.25}, {1, 0, -0.25},  // triangle 1, 0, 3
      {2, 0, -0.25}, {1.5, 0.5, -0.25}};
  ASSERT_EQ(c.iso_lines.n_lines, 3u);
  ASSERT_EQ(c.iso_lines.lines.size(), 3u);
  EXPECT_EQ(c.line_heights, std::vector<double>(3, -0.25));
  for (std::size_t s = 0; s < 3; ++s)
    for (std::size_t e = 0; e < 2; ++e)
      EXPECT_EQ(c.iso_lines.lines[s].vert[e].coord, expected[2 * s + e]) << s << "." << e;
}

// A wavy surface; seven levels put most offsets between two floats.
TEST(Isolines, LinesLieOnFloatMultiplesOfTheLevelStepLevelAfterLevel) {
  fl_isomesh c;
  fill_grid(c, -0.5, -0.4, 0.125, 0.1, 8, 8,
            [](double x, double y) { return 0.45 * std::sin(9 * x + 1) * std::cos(7 * y); });
  double lo = 1, hi = -1;
  for (const auto& cell : c.grid_cells.polys)
    for (const auto& v : cell.vert) {
      lo = std::min(lo, v.coord[2]);
      hi = std::max(hi, v.coord[2]);
    }
  set_levels(c, lo, hi, 7);
  c.eval_contour_map(true);
  ASSERT_NE(double(float(c.level_step)), c.level_step) << "the rounding would not show";
  ASSERT_GT(c.line_heights.size(), 50u);
  ASSERT_EQ(c.iso_lines.lines.size(), c.line_heights.size());
  EXPECT_EQ(c.iso_lines.n_lines, c.line_heights.size());

  unsigned level = 0;
  for (std::size_t s = 0; s < c.line_heights.size(); ++s) {
    const double h = c.line_heights[s];
    while (level <= c.n_levels && double(float(level * c.level_step)) + c.z_min != h) ++level;
    ASSERT_LE(level, c.n_levels) << "segment " << s << " at " << h << " is off the levels";
    EXPECT_EQ(c.iso_lines.lines[s].vert[0].coord[2], h);
    EXPECT_EQ(c.iso_lines.lines[s].vert[1].coord[2], h);
  }

  // Heights only: the segments stay as they were; a new run replaces, never appends.
  const std::vector<double> heights = c.line_heights;
  c.eval_contour_map(false);
  EXPECT_EQ(c.line_heights, heights);
  EXPECT_EQ(c.iso_lines.lines.size(), heights.size());
  c.eval_contour_map(true);
  EXPECT_EQ(c.iso_lines.n_lines, heights.size());
}

// Each cell is cut along the diagonal with the larger sum of absolute heights, ties along 1-3;
// half cells follow the full cells as they are.
TEST(ColorMap, CellsAreCutAlongTheHeavierDiagonal) {
  struct Case {
    std::array<double, 4> h;
    std::array<int, 6> corners;  // of the two triangles
  };
  const Case cases[] = {
      {{0.5, 0, 0.5, 0}, {0, 2, 1, 0, 3, 2}},
      {{-0.5, -0.25, 0, -0.25}, {3, 2, 1, 1, 0, 3}},  // equal sums
      {{0, 0.5, 0, -0.5}, {3, 2, 1, 1, 0, 3}},
  };
  for (const auto& k : cases) {
    fl_isomesh c;
    const auto cell = make_cell(0, 0, 1, 1, k.h);
    c.grid_cells.add(cell);
    add_half_cell(c, {{{9, 9, 0.25}, {9, 8, 0}, {8, 8, 0}}}, 1);
    set_levels(c, -0.5, 0.5, 4);
    c.eval_color_map();
    c.eval_color_map();
    ASSERT_EQ(c.map_mesh.tris.size(), 3u);
    for (std::size_t v = 0; v < 6; ++v)
      EXPECT_EQ(c.map_mesh.tris[v / 3].vert[v % 3].coord,
                cell.vert[static_cast<std::size_t>(k.corners[v])].coord)
          << "heights " << k.h[0] << " " << k.h[1] << " " << k.h[2] << " " << k.h[3];
    EXPECT_EQ(c.map_mesh.tris[2].vert[0].coord, (std::array<double, 3>{9, 9, 0.25}));
    EXPECT_EQ(c.ramp.n_colors, 4u);
  }
}

}  // namespace
