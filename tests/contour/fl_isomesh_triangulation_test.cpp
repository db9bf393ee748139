/*
 * Checks the triangulation that set_input_data builds against geometric facts instead of stored
 * results: triangle count, covered area and empty circumcircles. vertices() copies the 1-based
 * data points into a 0-based list, from which the hull helpers compute the expected count and area
 * independently. Further tests cover scaling, vertex order, merging of duplicates, degenerate
 * input and the point-in-triangle test. The last one runs survey files through interpolation,
 * isolines and the colour map, in that order, because each stage uses the grid filled before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "contour_test_support.h"

namespace {

using contour_test::matrix;
using contour_test::owner;

using Triangle = std::array<unsigned, 3>;

// The seed fixes the sequence, and the braces draw x, y and value in that order.
std::vector<std::vector<double>> random_points(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(0, 40), uy(0, 25), uv(-20, 30);
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(n));
  for (auto& r : rows) r = {ux(rng), uy(rng), uv(rng)};
  return rows;
}

// The data points of the triangulation as (x, y).
std::vector<std::array<double, 2>> vertices(const fl_isomesh& c) {
  // Data points occupy slots 1 to n_vertices; the enclosing triangle's corners come after them and
  // are left out. Vertex i therefore becomes entry i - 1.
  std::vector<std::array<double, 2>> v;
  for (unsigned i = 1; i <= c.n_vertices; ++i)
    v.push_back({c.mesh_vertices.vert[i].coord[0], c.mesh_vertices.vert[i].coord[1]});
  return v;
}

// Twice the signed area of o, a, b: positive for a counter-clockwise turn, zero when collinear.
// For (0,0), (4,0), (0,2) it is 8, an area of 4.
double cross(const std::array<double, 2>& o, const std::array<double, 2>& a,
             const std::array<double, 2>& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Convex hull by the monotone chain, counting only corners (collinear points left out).
std::vector<std::array<double, 2>> convex_hull(std::vector<std::array<double, 2>> p) {
  // The chain relies on points sorted by x, then y. At least one point is needed, because p.size()
  // - 1 below is unsigned.
  std::sort(p.begin(), p.end());
  // Each of the two passes pushes a point at most once, so twice the count is enough room.
  std::vector<std::array<double, 2>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The second pass walks back for the upper chain. The bound t stops it from popping points of
  // the finished lower chain.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the starting point again, so that repeat is dropped.
  h.resize(k - 1);
  return h;
}

double polygon_area(const std::vector<std::array<double, 2>>& h) {
  double a = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const auto& p = h[i];
    // The modulo joins the last corner to the first, closing the polygon for the shoelace sum.
    const auto& q = h[(i + 1) % h.size()];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return std::abs(a) / 2;
}

// Points on the hull's boundary, corners or not: they all bound triangles on the outside.
std::size_t boundary_points(const std::vector<std::array<double, 2>>& pts) {
  const auto hull = convex_hull(pts);
  std::size_t n = 0;
  for (const auto& p : pts)
    for (std::size_t i = 0; i < hull.size(); ++i) {
      const auto& a = hull[i];
      const auto& b = hull[(i + 1) % hull.size()];
      // Zero cross puts p on the edge's line, and the bounds keep it between the end points.
      if (cross(a, b, p) == 0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) &&
          std::min(a[1], b[1]) <= p[1] && p[1] <= std::max(a[1], b[1])) {
        ++n;
        // A corner lies on two edges; stopping at the first counts it once.
        break;
      }
    }
  return n;
}

std::set<Triangle> triangle_set(const fl_isomesh& c) {
  std::set<Triangle> s;
  for (unsigned t = 0; t < c.n_tris; ++t) {
    const auto& v = c.tri_index.vert[t].coord;
    Triangle tri{v[0], v[1], v[2]};
    // Sorting the three numbers makes a triangle compare equal whatever corner it starts from or
    // way it turns.
    std::sort(tri.begin(), tri.end());
    s.insert(tri);
  }
  return s;
}

// Covers the convex hull exactly, with the count of a full triangulation, and no point lies
// inside the circumcircle of a triangle.
void expect_delaunay_over_hull(const fl_isomesh& c, const char* what) {
  const auto pts = vertices(c);
  const std::size_t n = pts.size(), h = boundary_points(pts);
  // A full triangulation of n points with h on the boundary has 2n - 2 - h triangles. The four
  // corners of a square give 8 - 2 - 4 = 2.
  EXPECT_EQ(c.n_tris, 2 * n - 2 - h) << what;

  double area = 0;
  for (unsigned t = 0; t < c.n_tris; ++t) {
    const auto& v = c.tri_index.vert[t].coord;
    // Triangle indices count from 1, pts from 0.
    const auto &a = pts[v[0] - 1], &b = pts[v[1] - 1], &d = pts[v[2] - 1];
    const double signed_area = cross(a, b, d) / 2;
    EXPECT_GT(std::abs(signed_area), 0.0) << what;
    area += std::abs(signed_area);
    // In-circle determinant, scaled by the triangle's size for a relative tolerance.
    const double scale = std::pow(std::abs(signed_area), 2);
    for (const auto& p : pts) {
      const double ax = a[0] - p[0], ay = a[1] - p[1], bx = b[0] - p[0], by = b[1] - p[1],
                   dx = d[0] - p[0], dy = d[1] - p[1];
      // Positive when p is inside the circumcircle of a counter-clockwise triangle; the sign
      // factor below corrects for clockwise ones. It is zero for the triangle's own corners and
      // for cocircular points, so those pass within the tolerance. Like the squared area, it grows
      // with the fourth power of length.
      const double det = (ax * ax + ay * ay) * (bx * dy - dx * by) -
                         (bx * bx + by * by) * (ax * dy - dx * ay) +
                         (dx * dx + dy * dy) * (ax * by - bx * ay);
      ASSERT_LE(det * (signed_area > 0 ? 1 : -1), 1e-9 * scale + 1e-15)
          << what << ": point inside the circumcircle of triangle " << t;
    }
  }
  EXPECT_NEAR(area, polygon_area(convex_hull(pts)), 1e-12) << what;
}

TEST(Triangulation, ScatteredAndLatticePointsCoverTheHull) {
  auto c = owner();
  c.set_input_data(matrix(random_points(400, 1)));
  expect_delaunay_over_hull(c, "scattered");

  // A lattice: every cell's four corners are cocircular.
  std::vector<std::vector<double>> lattice;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 9; ++j) lattice.push_back({double(i), double(j), double(i * j)});
  // Reuses the same object, so the earlier 400 points must be replaced completely.
  c.set_input_data(matrix(lattice));
  EXPECT_EQ(c.n_vertices, 108u);
  expect_delaunay_over_hull(c, "lattice");
  // 12 by 9 points form 11 by 8 cells of two triangles. This agrees with the hull formula: 38
  // boundary points give 216 - 2 - 38 = 176.
  EXPECT_EQ(c.n_tris, 2u * 11u * 8u);
}

TEST(Triangulation, UnchangedWhenCoordinatesAreScaled) {
  const auto rows = random_points(300, 2);
  auto reference = owner();
  reference.set_input_data(matrix(rows));
  for (double s : {1e-6, 1e6}) {
    auto scaled_rows = rows;
    for (auto& r : scaled_rows) r[0] *= s, r[1] *= s;
    auto c = owner();
    c.set_input_data(matrix(scaled_rows));
    // Vertex numbers can be compared directly because scaling x by a positive factor keeps the x
    // order.
    EXPECT_EQ(triangle_set(c), triangle_set(reference)) << "scale " << s;
  }
}

TEST(Triangulation, VerticesAscendInXAndTheEnclosingTriangleFollows) {
  auto c = owner();
  c.set_input_data(matrix({{3, 0, 1}, {1, 1, 2}, {2, 5, 3}, {1, 4, 4}}));
  ASSERT_EQ(c.n_vertices, 4u);
  // Slot 0, four data points and the three corners of the enclosing triangle.
  ASSERT_EQ(c.mesh_vertices.n_vert, 8u);
  for (unsigned i = 1; i < 4; ++i)
    EXPECT_LE(c.mesh_vertices.vert[i].coord[0], c.mesh_vertices.vert[i + 1].coord[0]);
  // Equal x keep the input order: value 2 (y 1) before value 4 (y 4).
  EXPECT_LT(c.mesh_vertices.vert[1].coord[2], c.mesh_vertices.vert[2].coord[2]);
  const double d = std::max(c.x_max - c.x_min, c.y_max - c.y_min);
  const double xm = (c.x_max + c.x_min) / 2, ym = (c.y_max + c.y_min) / 2;
  EXPECT_EQ(c.mesh_vertices.vert[5].coord, (std::array<double, 3>{xm - 2 * d, ym - d, 0}));
  EXPECT_EQ(c.mesh_vertices.vert[6].coord, (std::array<double, 3>{xm, ym + 2 * d, 0}));
  EXPECT_EQ(c.mesh_vertices.vert[7].coord, (std::array<double, 3>{xm + 2 * d, ym - d, 0}));
  // No triangle that uses an enclosing corner, numbers 5 to 7, may remain in the result.
  for (unsigned t = 0; t < c.n_tris; ++t)
    for (unsigned v : c.tri_index.vert[t].coord) EXPECT_TRUE(v >= 1 && v <= 4);
}

TEST(Triangulation, DuplicatesMergeByPolicy) {
  // Two stations 1e-5 apart in a 10-unit survey: 1e-6 apart in normalised units.
  const std::vector<std::vector<double>> rows = {{0, 0, 0}, {10, 0, 4},      {5, 8, 8},
                                                 {5, 3, 2}, {5.00001, 3, 6}, {0, 10, 3}};
  struct Case {
    bool keep_first, average;
    unsigned vertices;
    double merged_value;  // normalised value of the point at (5, 3); values span 0 .. 8
  };
  // The pair holds values 2 and 6. Averaging gives 4, keeping the first gives 2 and wins when both
  // flags are set, and with both off nothing merges. The squared distance of 1e-12 is well below
  // the initial dup_eps2 of 1e-9.
  const Case cases[] = {{false, true, 5, 4.0 / 8},
                        {true, true, 5, 2.0 / 8},
                        {true, false, 5, 2.0 / 8},
                        {false, false, 6, 2.0 / 8}};
  for (const auto& k : cases) {
    auto c = owner();
    c.keep_first_dup = k.keep_first;
    c.average_dup = k.average;
    c.set_input_data(matrix(rows));
    EXPECT_EQ(c.n_vertices, k.vertices) << k.keep_first << k.average;
    bool found = false;
    for (unsigned i = 1; i <= c.n_vertices; ++i)
      if (std::abs(c.mesh_vertices.vert[i].coord[1] - (3 - 5.0) / 10) < 1e-12 && !found) {
        EXPECT_DOUBLE_EQ(c.mesh_vertices.vert[i].coord[2], k.merged_value);
        found = true;
      }
    EXPECT_TRUE(found);
    expect_delaunay_over_hull(c, "duplicates");
  }
}

TEST(Triangulation, DegenerateInputGivesNoTriangleAndNoCrash) {
  const std::vector<std::vector<std::vector<double>>> inputs = {
      {},
      {{1, 2, 3}},
      {{1, 2, 3}, {4, 5, 6}},
      {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {5, 5, 0}},  // collinear
      {{7, 7, 1}, {7, 7, 2}, {7, 7, 3}},                        // one position: 0/0
  };
  for (const auto& rows : inputs) {
    auto c = owner();
    testing::internal::CaptureStdout();
    c.set_input_data(matrix(rows));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.n_tris, 0u) << rows.size() << " rows";
    // Only the collinear input has five rows, so the row count picks it out for the message check.
    if (rows.size() == 5) {
      EXPECT_EQ(printed, "colinear points\n");
    }
    // Interpolating without triangles must leave the grid empty.
    c.lineal_interpolation();
    EXPECT_TRUE(c.grid_cells.polys.empty());
  }
}

TEST(Triangulation, PointInTriangleIncludesEdgesAndVertices) {
  fl_isomesh c;
  const std::array<std::array<double, 2>, 3> corners = {{{0, 0}, {4, 0}, {0, 2}}};
  for (int flip = 0; flip < 2; ++flip) {  // both orientations
    // The slanted edge satisfies x/4 + y/2 = 1, so (2, 1) lies on it and (2, 1.0001) just outside.
    // Swapping the last two corners reverses the turn, and the answers must stay the same.
    c.tri_p1.coord = {corners[0][0], corners[0][1], 0};
    c.tri_p2.coord = {corners[flip ? 2 : 1][0], corners[flip ? 2 : 1][1], 0};
    c.tri_p3.coord = {corners[flip ? 1 : 2][0], corners[flip ? 1 : 2][1], 0};
    for (const auto& p : corners) EXPECT_TRUE(c.is_point_in_triangle_(p[0], p[1]));
    EXPECT_TRUE(c.is_point_in_triangle_(2, 0));
    EXPECT_TRUE(c.is_point_in_triangle_(2, 1));
    EXPECT_TRUE(c.is_point_in_triangle_(0, 1));
    EXPECT_TRUE(c.is_point_in_triangle_(1, 0.5));
    EXPECT_FALSE(c.is_point_in_triangle_(2, 1.0001));
    EXPECT_FALSE(c.is_point_in_triangle_(-1e-9, 1));
    EXPECT_FALSE(c.is_point_in_triangle_(5, 0));
  }
}

// Real surveys: road traverses with wide gaps, and a country-wide compilation with repeated
// stations. Everything from triangulation to isolines runs, and heights stay in the data range.
TEST(Triangulation, RealSurveysContourCleanly) {
  for (const char* name : {"za_bushveld_sba.xyz", "za_full_sba.xyz"}) {
    const auto rows = contour_test::read_stations(std::string(ORVANTA_SHARED_DATA "/") + name);
    // GTEST_SKIP returns from the whole test, so one absent file also skips the names after it.
    if (rows.empty()) GTEST_SKIP() << "survey files absent (only in the developers' tree)";
    auto c = owner();
    c.set_input_data(matrix(rows));
    const auto pts = vertices(c);
    EXPECT_EQ(c.n_tris, 2 * pts.size() - 2 - boundary_points(pts)) << name;

    c.lineal_interpolation();
    EXPECT_GT(c.grid_cells.polys.size(), 3000u) << name;
    for (const auto& cell : c.grid_cells.polys)
      for (const auto& v : cell.vert) {
        // Grid heights are checked against -0.5 to 0.5, with a small margin for rounding.
        ASSERT_GE(v.coord[2], -0.5 - 1e-12) << name;
        ASSERT_LE(v.coord[2], 0.5 + 1e-12) << name;
      }
    c.eval_contour_map(true);
    EXPECT_GT(c.iso_lines.n_lines, 1000u) << name;
    for (double h : c.line_heights) {
      ASSERT_GE(h, c.z_min) << name;
      ASSERT_LE(h, c.z_max + 1e-9) << name;
    }
    c.eval_color_map();
    // A full cell contributes two triangles, and each partial cell at the edge is already one.
    EXPECT_EQ(c.map_mesh.tris.size(), 2 * c.grid_cells.polys.size() + c.edge_cell_mesh.tris.size());
  }
}

}  // namespace
