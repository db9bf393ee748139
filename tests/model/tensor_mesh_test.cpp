// The limits every mesh is held to, read or built: each refusal with its figures, and a padded
// mesh refused from its layout alone, before any width is stored.
#include "model/tensor_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace orvanta::model;
using testing::HasSubstr;

TensorMesh cubes(std::size_t nx, std::size_t ny, std::size_t nz, double width) {
  return {0,
          0,
          0,
          std::vector<double>(nx, width),
          std::vector<double>(ny, width),
          std::vector<double>(nz, width)};
}

TEST(MeshLimits, EachIsRefusedWithItsFigures) {
  TensorMesh far = cubes(2, 2, 2, 1);
  far.x0 = -2e7;
  TensorMesh deep = cubes(2, 2, 2, 1);
  deep.dz.back() = 1.2e7;
  const struct {
    const char* what;
    TensorMesh mesh;
    const char* part;
  } cases[] = {
      {"cells of 1e-300 m", cubes(2, 2, 2, 1e-303),
       "width along x, 1e-303 km, is below the "
       "smallest allowed, 1e-06 km"},
      {"origin beyond the limit", far, "reaches x = -2e+07 km, beyond the limit of ±10000000"},
      {"bottom beyond the limit", deep, "reaches z = 1.2e+07 km"},
      {"a million and one cells along y", cubes(1, 1'000'001, 1, 1e-3),
       "1000001 cells along y, more than the 1000000"},
      {"more cells than 2^32", cubes(1'000'000, 5000, 1, 1e-3),
       "1000000 x 5000 x 1 = 5000000000 cells, more than the 4294967296"},
  };
  for (const auto& c : cases) EXPECT_THAT(mesh_problem(c.mesh), HasSubstr(c.part)) << c.what;
  EXPECT_EQ(mesh_problem(cubes(3, 4, 5, kMinCellWidth)), "");
}

// Counted before anything is stored: --cell 8e-6 once asked for a vector beyond max_size, a
// depth of 1e12 km wrapped to two layers, 2^31 padding cells allocated without bound and 60
// made cells of 5e7 km.
TEST(PaddedMesh, LayoutBeyondTheLimitsIsRefusedBeforeItIsBuilt) {
  const struct {
    const char* what;
    PaddedMeshLayout layout;
    double xmax;
    const char* part;
  } cases[] = {
      {"cells of 8 mm",
       {8e-6, 5, 2, 1.3},
       12,
       "1500004 cells along x (1500000 of 8e-06 km over "
       "12 km, and the padding), more than the 1000000"},
      {"a depth of 1e12 km", {1, 1e12, 5, 1.3}, 12, "cells along depth"},
      {"2^31 padding cells", {1, 5, 2147483647, 1.3}, 12, "2147483647 padding cells: from 0 to"},
      {"60 padding cells", {1, 5, 60, 1.3}, 12, "beyond the limit of ±10000000 km"},
      {"too many cells in all", {0.5, 400, 0, 1.3}, 2000, "= 12800000000 cells, more than"},
      {"a cell below a millimetre", {1e-7, 5, 0, 1.3}, 12, "cell size 1e-07 km"},
      {"a depth that is not a number", {1, std::nan(""), 5, 1.3}, 12, "depth nan km"},
      {"a shrinking padding", {1, 5, 5, 0.5}, 12, "padding factor 0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(padded_mesh_problem(0, c.xmax, 0, c.xmax, c.layout), HasSubstr(c.part)) << c.what;
    // Only faces beyond the limits are told from the mesh itself, whose widths are few.
    if (c.layout.padding != 60) {
      EXPECT_THROW(padded_mesh(0, c.xmax, 0, c.xmax, c.layout), std::invalid_argument) << c.what;
    }
  }
  const PaddedMeshLayout usual{1, 5, 5, 1.3};
  EXPECT_EQ(padded_mesh_problem(0, 12, 0, 8, usual), "");
  const TensorMesh mesh = padded_mesh(0, 12, 0, 8, usual);
  EXPECT_EQ(mesh.cell_count(), std::size_t(22 * 18 * 10));
}

}  // namespace
