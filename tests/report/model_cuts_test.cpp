// Which slices and sections the report draws: slices spread over the depth of the mesh's core,
// sections through the strongest features, and nothing of the padding.
#include "report/model_cuts.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::report {
namespace {

// A padded mesh as orvanta_invert builds one: 1 km cells over x 0 to 20 and y 0 to 40 km, 12
// km deep, 3 padding cells growing by 1.3 on each side and below.
model::TensorMesh padded() { return model::padded_mesh(0, 20, 0, 40, {1.0, 12.0, 3, 1.3}); }

struct Block {
  double x0, x1, y0, y1, z0, z1, value;
};

// One departure per cell: the value of the block that holds the cell's centre, else 0.
std::vector<double> departures(const model::TensorMesh& mesh, const std::vector<Block>& blocks) {
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  std::vector<double> d(mesh.cell_count(), 0.0);
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        for (const Block& b : blocks)
          if (xc[std::size_t(i)] > b.x0 && xc[std::size_t(i)] < b.x1 && yc[std::size_t(j)] > b.y0 &&
              yc[std::size_t(j)] < b.y1 && zc[std::size_t(k)] > b.z0 && zc[std::size_t(k)] < b.z1)
            d[mesh.cell_index(i, j, k)] = b.value;
  return d;
}

TEST(ModelCuts, CoreIsTheLongestRunOfTheNarrowestCells) {
  struct Case {
    std::vector<double> widths;
    CellRange core;
  };
  const std::vector<Case> cases = {
      {{2.197, 1.69, 1.3, 1, 1, 1, 1, 1, 1.3, 1.69}, {3, 7}},  // padding both sides
      {{1, 1, 1, 1, 1.3, 1.69, 2.197}, {0, 3}},                // padding below only
      {{2, 2, 2, 2}, {0, 3}},                                  // no padding
      {{1, 1.005, 0.998, 1.3, 1, 1, 1, 1, 1.3}, {4, 7}},       // within 1 %; the longer run
      {{1, 1.2, 1.44, 1.73, 2.07}, {0, 4}},                    // grows everywhere: all of it
      {{5}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(core_cells(c.widths), c.core) << c.widths.size();
}

TEST(ModelCuts, SlicesSpreadOverTheCoreDepthWithoutRepeats) {
  struct Case {
    std::vector<double> dz;
    int count;
    std::vector<int> layers;
  };
  const std::vector<Case> cases = {
      {std::vector<double>(12, 2.0), 6, {1, 3, 5, 7, 9, 11}},  // middles of six 4 km parts
      {std::vector<double>(12, 2.0), 4, {1, 4, 7, 10}},
      {{1, 1, 1, 1, 1.3, 1.69, 2.197}, 6, {0, 1, 2, 3}},  // padding below is left out
      {{3, 3, 3}, 6, {0, 1, 2}},                          // fewer layers than slices
  };
  for (const auto& c : cases) {
    model::TensorMesh mesh;
    mesh.dx = {1}, mesh.dy = {1}, mesh.dz = c.dz;
    EXPECT_EQ(slice_layers(mesh, c.count), c.layers) << c.dz.size() << " layers, " << c.count;
  }
  const model::TensorMesh mesh = padded();
  const auto layers = slice_layers(mesh, 6);
  ASSERT_EQ(layers.size(), 6u);
  for (int k : layers) EXPECT_EQ(mesh.dz[std::size_t(k)], 1.0) << k;
}

TEST(ModelCuts, SectionsRunThroughTheStrongestFeatures) {
  const model::TensorMesh mesh = padded();
  const auto xc = mesh.x_centres(), yc = mesh.y_centres();
  const Block dense{3, 7, 8, 16, 2, 5, 300}, light{13, 18, 26, 33, 4, 8, -200};
  const Block weak{13, 18, 26, 33, 4, 8, -40};
  const Block same_line{3, 7, 28, 34, 4, 8, -200};  // north of the dense block

  // The core is longer north: both sections run along y, one through each block.
  const auto two = section_lines(mesh, departures(mesh, {dense, light}));
  EXPECT_EQ(two[0].axis, SectionAxis::along_y);
  EXPECT_EQ(two[1].axis, SectionAxis::along_y);
  EXPECT_GT(xc[std::size_t(two[0].column)], dense.x0);
  EXPECT_LT(xc[std::size_t(two[0].column)], dense.x1);
  EXPECT_GT(xc[std::size_t(two[1].column)], light.x0);
  EXPECT_LT(xc[std::size_t(two[1].column)], light.x1);
  EXPECT_GT(yc[std::size_t(two[1].row)], light.y0);
  EXPECT_LT(yc[std::size_t(two[1].row)], light.y1);

  // A feature too weak to count, or one the first section already cuts: the second section
  // crosses the first at right angles through the strongest cell.
  for (const Block& other : {weak, same_line}) {
    const auto s = section_lines(mesh, departures(mesh, {dense, other}));
    EXPECT_EQ(s[0].axis, SectionAxis::along_y);
    EXPECT_EQ(s[1].axis, SectionAxis::along_x) << other.value;
    EXPECT_EQ(s[1].row, s[0].row);
    EXPECT_EQ(s[1].column, s[0].column);
    EXPECT_GT(yc[std::size_t(s[1].row)], dense.y0);
    EXPECT_LT(yc[std::size_t(s[1].row)], dense.y1);
  }

  // The padding holds no feature worth a section, however strong its cells.
  std::vector<double> d = departures(mesh, {dense});
  d[mesh.cell_index(0, 0, mesh.nz() - 1)] = 5000;
  EXPECT_EQ(section_lines(mesh, d)[0], two[0]);

  // A model equal to its reference is cut through the middle of the core.
  const auto flat = section_lines(mesh, std::vector<double>(mesh.cell_count(), 0.0));
  EXPECT_NEAR(xc[std::size_t(flat[0].column)], 10, 1.0);
  EXPECT_NEAR(yc[std::size_t(flat[0].row)], 20, 1.0);
  EXPECT_NE(flat[0].axis, flat[1].axis);
}

}  // namespace
}  // namespace orvanta::report
