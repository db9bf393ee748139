#include "model/ground_cells.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using orvanta::model::column_elevations;
using orvanta::model::depth_below_ground;
using orvanta::model::ground_cells;
using orvanta::model::GroundSurface;
using orvanta::model::padded_mesh;
using orvanta::model::padded_mesh_over_ground;
using orvanta::model::PaddedMeshLayout;
using orvanta::model::TensorMesh;
using testing::HasSubstr;

// One row of columns, layers of 0.25 km from 0.5 km above the datum: faces at z -0.5, -0.25, 0,
// 0.25, 0.5 and centres at -0.375, -0.125, 0.125, 0.375.
TensorMesh row_of_columns(int columns) {
  return {
      0, 0, -0.5, std::vector<double>(std::size_t(columns), 1.0), {1.0}, {0.25, 0.25, 0.25, 0.25}};
}

TEST(GroundCells, ACellIsGroundWhenItsCentreIsAtOrBelowTheGroundOverItsColumn) {
  const struct {
    double elevation;
    int first_ground_layer;
  } cases[] = {
      {0.5, 0},    // the mesh top
      {0.4, 0},    // above the top layer's centre at 0.375
      {0.375, 0},  // on it
      {0.3, 1},    // below it: the top layer is air
      {0.25, 1},   // on a face
      {0.1, 2},    // above the datum, below the centre at 0.125
      {-0.3, 3},   // below the datum
  };
  const int n = int(std::size(cases));
  const TensorMesh mesh = row_of_columns(n);
  std::vector<double> elevation;
  for (const auto& c : cases) elevation.push_back(c.elevation);
  const auto cells = ground_cells(mesh, elevation);
  std::size_t count = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(cells.first_ground_layer[i], cases[i].first_ground_layer) << cases[i].elevation;
    for (int k = 0; k < mesh.nz(); ++k)
      EXPECT_EQ(cells.ground[mesh.cell_index(i, 0, k)], k >= cases[i].first_ground_layer ? 1 : 0)
          << cases[i].elevation << " layer " << k;
    count += std::size_t(mesh.nz() - cases[i].first_ground_layer);
  }
  EXPECT_EQ(cells.ground_count, count);
  EXPECT_EQ(cells.column_elevation, elevation);

  // Depth below the local ground: the centre's depth plus the ground's elevation.
  const auto depth = depth_below_ground(mesh, cells);
  EXPECT_DOUBLE_EQ(depth[mesh.cell_index(1, 0, 0)], -0.375 + 0.4);
  EXPECT_DOUBLE_EQ(depth[mesh.cell_index(5, 0, 3)], 0.375 + 0.1);
  EXPECT_DOUBLE_EQ(depth[mesh.cell_index(6, 0, 3)], 0.375 - 0.3);
  EXPECT_TRUE(std::isnan(depth[mesh.cell_index(3, 0, 0)]));
}

TEST(GroundCells, ColumnsTheMeshCannotHoldAreRefusedWithTheirPlace) {
  const struct {
    const char* what;
    double elevation;
    const char* part;
  } cases[] = {
      {"ground above the mesh top", 0.6, "above the mesh top at 0.5 km"},
      {"ground below the bottom centre", -0.4, "the column holds no ground"},
      {"no surface there", NAN, "does not reach"},
  };
  const TensorMesh mesh = row_of_columns(2);
  for (const auto& c : cases) {
    try {
      ground_cells(mesh, std::vector<double>{0.1, c.elevation});
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.part)) << c.what;
      EXPECT_THAT(e.what(), HasSubstr("x 1.5, y 0.5 km")) << c.what;
    }
  }
}

TEST(GroundCells, ReadFromTheSurfaceOverEachColumnCentre) {
  // A plane rising 0.1 km per km along x: the column centres at x 0.5, 1.5, 2.5 stand at 0.05,
  // 0.15, 0.25, below, above and above a layer centre at 0.125.
  const GroundSurface plane = GroundSurface::triangulated(
      {{-1, -1, -0.1}, {4, -1, 0.4}, {-1, 2, -0.1}, {4, 2, 0.4}}, "plane");
  const TensorMesh mesh = row_of_columns(3);
  const auto e = column_elevations(mesh, plane);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(e[0], 0.05, 1e-15);
  EXPECT_NEAR(e[2], 0.25, 1e-15);
  EXPECT_EQ(ground_cells(mesh, plane).first_ground_layer, (std::vector<int>{2, 1, 1}));
}

TEST(PaddedMeshOverGround, TopAtTheHighestGroundRoundedUpToAWholeCellCoreBelowTheLowest) {
  // Ground rising from 0.12 km at x = -50 to 0.62 km at x = 50, over far more than the mesh.
  const GroundSurface tilted = GroundSurface::triangulated(
      {{-50, -50, 0.12}, {50, -50, 0.62}, {-50, 50, 0.12}, {50, 50, 0.62}}, "tilted");
  const PaddedMeshLayout layout{.cell = 0.25, .depth = 1, .padding = 3, .factor = 1.5};
  const TensorMesh flat = padded_mesh(-2, 2, -1, 1, layout);
  const TensorMesh mesh = padded_mesh_over_ground(-2, 2, -1, 1, layout, tilted);
  EXPECT_EQ(mesh.x0, flat.x0);
  EXPECT_EQ(mesh.dx, flat.dx);
  EXPECT_EQ(mesh.dy, flat.dy);

  const auto e = column_elevations(mesh, tilted);
  const double highest = *std::max_element(e.begin(), e.end());
  const double lowest = *std::min_element(e.begin(), e.end());
  // The columns reach x -2 - (0.375 + 0.5625 + 0.84375) ~ -3.78 and +3.78: ground from about
  // 0.35 to 0.39 km; the top rounds up to 0.5 km, two core cells above the datum.
  EXPECT_GT(highest, 0.25);
  EXPECT_DOUBLE_EQ(mesh.z0, -0.5);
  const auto z = mesh.z_nodes();
  const std::size_t core = std::size_t(std::count(mesh.dz.begin(), mesh.dz.end(), 0.25));
  EXPECT_EQ(mesh.dz.size(), core + 3);
  EXPECT_GE(z[core], -lowest + layout.depth);
  EXPECT_LT(z[core] - 0.25, -lowest + layout.depth);  // not a cell more than needed
  EXPECT_NO_THROW(ground_cells(mesh, tilted));

  // Ground below the datum everywhere: the top is the first whole cell above the highest.
  const TensorMesh sunken =
      padded_mesh_over_ground(-2, 2, -1, 1, layout, GroundSurface::flat(-0.4, "sunken"));
  EXPECT_DOUBLE_EQ(sunken.z0, 0.25);

  // Padding columns the surface does not reach.
  const GroundSurface small = GroundSurface::triangulated(
      {{-2.5, -1.5, 0.1}, {2.5, -1.5, 0.1}, {-2.5, 1.5, 0.1}, {2.5, 1.5, 0.1}}, "small");
  try {
    padded_mesh_over_ground(-2, 2, -1, 1, layout, small);
    ADD_FAILURE() << "a surface short of the padding was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_THAT(error.what(), HasSubstr("does not reach the column centred at x -3"));
  }
}

}  // namespace
