#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "contour_test_support.h"

namespace {

using contour_test::matrix;
using contour_test::owner;

double height(const Geom_Edges<double, 4, 3>& cell, int corner) {
  return cell.vert[std::size_t(corner)].coord[2];
}

// A plane is reproduced exactly: within every triangle the interpolant is that plane.
TEST(Interpolation, LinearFieldIsReproducedInsideTheHull) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::vector<double>> rows;
  for (const auto& corner : {std::vector<double>{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    rows.push_back({corner[0], corner[1], 0});
  for (int i = 0; i < 200; ++i) rows.push_back({u(rng), u(rng), 0});
  for (auto& r : rows) r[2] = 3 * r[0] - 2 * r[1] + 1;  // value spans -1 .. 4
  auto c = owner(17, 13);
  c.set_input_data(matrix(rows));
  c.lineal_interpolation();
  // A square survey: every cell is inside the hull and kept whole.
  ASSERT_EQ(c.grid_cells.polys.size(), 17u * 13u);
  EXPECT_TRUE(c.edge_cell_mesh.tris.empty());
  for (const auto& cell : c.grid_cells.polys)
    for (const auto& v : cell.vert) {
      const double x = v.coord[0] + 0.5, y = v.coord[1] + 0.5;  // back to 0 .. 1
      const double normalised = (3 * x - 2 * y + 1 + 1) / 5;
      ASSERT_NEAR(v.coord[2], normalised - 0.5, 1e-12);
    }
  EXPECT_NEAR(c.z_min, -0.5, 1e-12);
  EXPECT_NEAR(c.z_max, 0.5, 1e-12);
}

// What the pointer reads over a map: the position back in data units and the grid's value
// there, which for a plane is the plane's; off the grid, a position without a value. The
// residual colouring centres its range on the height of value zero.
TEST(Interpolation, ReadingsGiveThePlaneAndTheCentredRangeIsSymmetricAboutZero) {
  std::vector<std::vector<double>> rows;
  for (int j = 0; j <= 8; ++j)
    for (int i = 0; i <= 10; ++i) rows.push_back({20 + 2.0 * i, -5 + 1.0 * j, 0});
  for (auto& r : rows) r[2] = 0.25 * (r[0] - 20) - 0.5 * (r[1] + 5) + 1;  // -3 .. 6
  auto c = owner(40, 30);
  c.set_input_data(matrix(rows));
  c.lineal_interpolation();
  // x spans 20 .. 40, y -5 .. 3; the common scale is 20.
  const double points[][2] = {{0.1, 0.05}, {-0.37, -0.12}, {0.42, 0.17}, {0, 0}};
  for (const auto& p : points) {
    const fl_isomesh::Reading r = c.reading_at(p[0], p[1]);
    SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
    EXPECT_NEAR(r.x, 30 + 20 * p[0], 1e-12);
    EXPECT_NEAR(r.y, -1 + 20 * p[1], 1e-12);
    ASSERT_TRUE(r.value);
    EXPECT_NEAR(*r.value, 0.25 * (r.x - 20) - 0.5 * (r.y + 5) + 1, 1e-9);
  }
  const fl_isomesh::Reading off = c.reading_at(0, 0.3);
  EXPECT_NEAR(off.y, 5, 1e-12);
  EXPECT_FALSE(off.value);

  // Zero lies at height (0 - 1.5) / 9 = -1/6, 2/3 below z_max and 1/3 above z_min.
  c.centred_on_zero = true;
  c.update_palette_();
  EXPECT_NEAR(c.ramp.v_min, -1.0 / 6 - 2.0 / 3, 1e-12);
  EXPECT_NEAR(c.ramp.v_max, 0.5, 1e-12);
  EXPECT_NEAR(c.colour_offset(-1.0 / 6), 2.0 / 3, 1e-12);
  c.centred_on_zero = false;
  c.update_palette_();
  EXPECT_EQ(c.ramp.v_min, c.z_min);
  EXPECT_EQ(c.colour_offset(0.25), 0.25 - c.z_min);
}

// One data triangle covering half of the single grid cell: three corners are hit and the
// cell becomes a half cell whose kind and corner order follow the missing corner.
TEST(Interpolation, HalfCellsTakeTheKindOfTheMissingCorner) {
  struct Case {
    std::vector<std::vector<double>> rows;
    double kind;
    std::vector<int> corners;
  };
  const Case cases[] = {
      {{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}}, 1, {0, 2, 1}},  // corner 3 missing
      {{{0, 0, 1}, {1, 1, 2}, {0, 1, 3}}, 2, {0, 3, 2}},  // corner 1 missing
      {{{1, 0, 1}, {1, 1, 2}, {0, 1, 3}}, 3, {3, 2, 1}},  // corner 0 missing
      {{{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}, 4, {1, 0, 3}},  // corner 2 missing
  };
  const double corner_xy[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
  for (const auto& k : cases) {
    for (int method = 0; method < 2; ++method) {
      auto c = owner(1, 1);
      c.set_input_data(matrix(k.rows));
      method ? c.nearest_neighbor_interp() : c.lineal_interpolation();
      EXPECT_TRUE(c.grid_cells.polys.empty());
      ASSERT_EQ(c.edge_cell_types, std::vector<double>{k.kind});
      ASSERT_EQ(c.edge_cell_mesh.tris.size(), 1u);
      for (std::size_t v = 0; v < 3; ++v) {
        const auto& p = c.edge_cell_mesh.tris[0].vert[v].coord;
        EXPECT_EQ(p[0], corner_xy[k.corners[v]][0]) << "kind " << k.kind;
        EXPECT_EQ(p[1], corner_xy[k.corners[v]][1]) << "kind " << k.kind;
      }
    }
  }
}

// Corners on the diagonal shared by the two triangles of a square take the vertex-weighted
// value of the first triangle in triangle order; a corner on a vertex takes the mean of the
// other two vertices.
TEST(Interpolation, VertexWeightedValuesUseTheFirstContainingTriangle) {
  auto c = owner(2, 2);
  c.set_input_data(matrix({{0, 0, 0}, {2, 0, 10}, {2, 2, 30}, {0, 2, 60}}));
  ASSERT_EQ(c.n_tris, 2u);
  c.nearest_neighbor_interp();
  ASSERT_EQ(c.grid_cells.polys.size(), 4u);

  const auto value = [&](unsigned v) { return c.mesh_vertices.vert[v].coord[2]; };
  const auto& first = c.tri_index.vert[0].coord;
  const double centre = (value(first[0]) + value(first[1]) + value(first[2])) / 3 - 0.5;
  EXPECT_NEAR(height(c.grid_cells.polys[0], 2), centre, 1e-12);  // the middle node
  EXPECT_NEAR(height(c.grid_cells.polys[3], 0), centre, 1e-12);
}

// The grid located by a linear search of the triangles, corner after corner, as the simplest
// reading of "the first triangle that contains the corner".
struct Expected {
  std::vector<std::vector<double>> full_cells;  // four heights each
  std::vector<double> half_kinds;
};

Expected brute_force(fl_isomesh& c, bool plane) {
  Expected e;
  const auto& v = c.mesh_vertices.vert;
  for (unsigned i = 0; i < c.grid_ny; ++i)
    for (unsigned j = 0; j < c.grid_nx; ++j) {
      const double x0 = j * c.step_x + c.x_min, y0 = i * c.step_y + c.y_min;
      const double xs[4] = {x0, x0 + c.step_x, x0 + c.step_x, x0};
      const double ys[4] = {y0, y0, y0 + c.step_y, y0 + c.step_y};
      std::vector<double> h;
      bool hit[4] = {};
      for (int k = 0; k < 4; ++k)
        for (unsigned t = 0; t < c.n_tris && !hit[k]; ++t) {
          const auto& idx = c.tri_index.vert[t].coord;
          c.tri_p1 = v[idx[0]], c.tri_p2 = v[idx[1]], c.tri_p3 = v[idx[2]];
          if (!c.is_point_in_triangle_(xs[k], ys[k])) continue;
          hit[k] = true;
          const auto &a = c.tri_p1.coord, &b = c.tri_p2.coord, &d = c.tri_p3.coord;
          double value;
          if (plane) {  // barycentric weights
            const double det = (b[1] - d[1]) * (a[0] - d[0]) + (d[0] - b[0]) * (a[1] - d[1]);
            const double wa =
                ((b[1] - d[1]) * (xs[k] - d[0]) + (d[0] - b[0]) * (ys[k] - d[1])) / det;
            const double wb =
                ((d[1] - a[1]) * (xs[k] - d[0]) + (a[0] - d[0]) * (ys[k] - d[1])) / det;
            value = wa * a[2] + wb * b[2] + (1 - wa - wb) * d[2];
          } else {
            double s = 0, w = 0;
            for (const auto* p : {&a, &b, &d}) {
              const double dist = std::hypot((*p)[0] - xs[k], (*p)[1] - ys[k]);
              if (dist > 0) s += (*p)[2] / dist, w += 1 / dist;
            }
            value = s / w;
          }
          h.push_back(value - 0.5);
        }
      const int hits = hit[0] + hit[1] + hit[2] + hit[3];
      if (hits == 4) e.full_cells.push_back(h);
      if (hits == 3) e.half_kinds.push_back(!hit[3] ? 1 : !hit[1] ? 2 : !hit[0] ? 3 : 4);
    }
  return e;
}

TEST(Interpolation, LocationAgreesWithALinearSearchOfTheTriangles) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 10);
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({u(rng), u(rng), u(rng)});
  // Stations on grid nodes and on a line of nodes, where corners meet vertices and edges.
  rows.push_back({0, 0, 5});
  rows.push_back({10, 10, 1});
  rows.push_back({5, 0, 2});
  for (int plane = 0; plane < 2; ++plane) {
    auto c = owner(23, 19);
    c.set_input_data(matrix(rows));
    plane ? c.lineal_interpolation() : c.nearest_neighbor_interp();
    const Expected e = brute_force(c, plane);
    ASSERT_EQ(c.grid_cells.polys.size(), e.full_cells.size());
    EXPECT_EQ(c.edge_cell_types, e.half_kinds);
    for (std::size_t n = 0; n < e.full_cells.size(); ++n)
      for (int k = 0; k < 4; ++k)
        ASSERT_NEAR(height(c.grid_cells.polys[n], k), e.full_cells[n][std::size_t(k)], 1e-12)
            << "cell " << n << " corner " << k;
  }
}

TEST(Interpolation, InverseDistanceIgnoresAStationOnTheNode) {
  // Four corners and a centre station of a very different value; the 2 x 2 grid's middle node
  // sits on the centre station, so only the equidistant corners count there.
  auto c = owner(2, 2);
  c.set_input_data(matrix({{0, 0, 0}, {2, 0, 10}, {2, 2, 30}, {0, 2, 60}, {1, 1, 100}}));
  c.inverse_distance_interp();
  ASSERT_EQ(c.grid_cells.polys.size(), 4u);
  EXPECT_TRUE(c.edge_cell_mesh.tris.empty());
  const double mean_corners = (0 + 10 + 30 + 60) / 4.0 / 100.0 - 0.5;
  EXPECT_NEAR(height(c.grid_cells.polys[0], 2), mean_corners, 1e-12);
  // Cells share their nodes, and z_min and z_max bound them.
  EXPECT_EQ(height(c.grid_cells.polys[0], 1), height(c.grid_cells.polys[1], 0));
  for (const auto& cell : c.grid_cells.polys)
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(height(cell, k), c.z_min);
      EXPECT_LE(height(cell, k), c.z_max);
    }
}

TEST(Interpolation, CellsOutsideTheHullAreDropped) {
  // The triangle covers the lower-left half of the grid: cells below the diagonal are whole,
  // those along it keep three corners (on the edge counts as inside) and become half cells of
  // kind 4, the rest are dropped. Steps of 1/8 keep the corners on the diagonal exact.
  auto c = owner(8, 8);
  c.set_input_data(matrix({{0, 0, 1}, {8, 0, 2}, {0, 8, 3}}));
  c.lineal_interpolation();
  EXPECT_EQ(c.grid_cells.polys.size(), 28u);
  EXPECT_EQ(c.edge_cell_types, std::vector<double>(8, 4.0));
}

}  // namespace
