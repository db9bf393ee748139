// A tensor mesh of rectangular cells below a survey: cell widths along each axis from one
// origin, so that cells may be fine over the stations and grow towards the edges.
//
// Frame and units, the same as the prism kernel's: x and y horizontal (x east, y north when
// the coordinates are projected), z depth growing downward, all in km. The ground is z = 0; a
// station at height h above it lies at z = -h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "prism/cube_grid.h"

namespace orvanta::model {

struct TensorMesh {
  double x0 = 0, y0 = 0, z0 = 0;   // corner of the first cell: smallest x, y and depth
  std::vector<double> dx, dy, dz;  // widths in order of growing x, y and depth

  int nx() const { return static_cast<int>(dx.size()); }
  int ny() const { return static_cast<int>(dy.size()); }
  int nz() const { return static_cast<int>(dz.size()); }
  std::size_t cell_count() const { return dx.size() * dy.size() * dz.size(); }
  // Cells are numbered x fastest, then y, then depth layer from the top, as the cube grids of
  // the two older programs are.
  std::size_t cell_index(int i, int j, int k) const {
    return (std::size_t(k) * dy.size() + std::size_t(j)) * dx.size() + std::size_t(i);
  }

  // Cell faces along each axis: n + 1 values from the origin.
  std::vector<double> x_nodes() const;
  std::vector<double> y_nodes() const;
  std::vector<double> z_nodes() const;
  // Cell centres along each axis.
  std::vector<double> x_centres() const;
  std::vector<double> y_centres() const;
  std::vector<double> z_centres() const;
};

// Checks that every width is positive and finite and the origin finite; returns what is wrong,
// or an empty string.
std::string mesh_problem(const TensorMesh& mesh);

// The same cells as a grid of equal cubes; faces land on the same doubles as CubeGrid::x_at.
TensorMesh mesh_of_grid(const prism::CubeGrid& grid);

// A mesh over a survey the way the standard tools build one: a core of square cells of
// `cell` km covering the stations' horizontal extent and reaching `depth` km below the
// ground, then `padding` cells on each horizontal side and below, each `factor` times wider
// than the one before, so that the edges of the mesh lie far from the stations.
struct PaddedMeshLayout {
  double cell = 1;      // km
  double depth = 10;    // km below the ground
  int padding = 5;      // cells on each side and below the core
  double factor = 1.3;  // growth of each padding cell over the previous one
};
TensorMesh padded_mesh(double xmin, double xmax, double ymin, double ymax,
                       const PaddedMeshLayout& layout);

}  // namespace orvanta::model
