#include <gtest/gtest.h>

#include <array>

#include "geom.h"

namespace {

TEST(GeomEdges, DefaultHoldsMZeroVerticesOfNCoordinates) {
  const Geom_Edges<double, 4, 3> cell;
  ASSERT_EQ(cell.n_vert, 4u);
  ASSERT_EQ(cell.vert.size(), 4u);
  EXPECT_EQ(cell.n_filled, 0u);
  for (const auto& v : cell.vert) {
    EXPECT_EQ(v.dim, 3u);
    EXPECT_EQ(v.coord, (std::array<double, 3>{}));
  }
  const Geom_Edges<double, 0, 3> list;
  EXPECT_EQ(list.n_vert, 0u);
  EXPECT_TRUE(list.vert.empty());
}

// Owners append their work polygon and then go on changing it.
TEST(GeomEdges, AppendingStoresACopy) {
  Geom_Edges<double, 4, 3> cell;
  Geom_Group<double, 4, 3> grid;
  cell.vert[2].coord[1] = 0.25;
  grid.add(cell);
  cell.vert[2].coord[1] = -1;
  grid.add(cell);
  ASSERT_EQ(grid.n_polys, 2u);
  EXPECT_EQ(grid.polys[0].vert[2].coord[1], 0.25);
  EXPECT_EQ(grid.polys[1].vert[2].coord[1], -1);

  Geom_3D_Triangle<double> tri;
  Geom_3D_Mesh<double> mesh;
  tri.vert[0].coord[2] = 0.5;
  mesh.push_back(tri);
  tri.vert[0].coord[2] = 0;
  ASSERT_EQ(mesh.tris.size(), 1u);
  EXPECT_EQ(mesh.tris[0].vert[0].coord[2], 0.5);
}

// Copying vertex by vertex into the target's own list would write past the end of a shorter
// run-time sized list.
TEST(GeomEdges, AssignmentToAShorterRunTimeListTakesEveryVertex) {
  Geom_Edges<double, 0, 3> source;
  source.n_vert = 5;
  source.vert.resize(5);
  source.vert[4].coord[0] = 9;
  source.n_filled = 2;
  Geom_Edges<double, 0, 3> target;
  target = source;
  EXPECT_EQ(target.n_vert, 5u);
  EXPECT_EQ(target.n_filled, 2u);
  ASSERT_EQ(target.vert.size(), 5u);
  EXPECT_EQ(target.vert[4].coord[0], 9);
}

}  // namespace
