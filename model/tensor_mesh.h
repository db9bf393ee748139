// A tensor mesh of rectangular cells below a survey: cell widths along each axis from one
// origin, so that cells may be fine over the stations and grow towards the edges.
//
// Frame and units, the same as the prism kernel's: x and y horizontal (x east, y north when
// the coordinates are projected), z depth growing downward, all in km. The ground is z = 0; a
// station at height h above it lies at z = -h.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The limits of every mesh, read from a file or built over stations. Far beyond any survey's
// need, and where the arithmetic stays sound: a million cells along one axis keeps its widths
// to a few megabytes, 2^32 cells in all is what compressed rows can index, a millimetre is
// below any survey's resolution and far above the prism kernel's rounding at the coordinates
// allowed, and faces within 10,000,000 km (ten times the stations' limit, room for padding
// around them) keep squared distances near 1e14.
inline constexpr std::size_t kMaxCellsPerAxis = 1'000'000;
inline constexpr std::uint64_t kMaxCells = std::uint64_t(1) << 32;
inline constexpr double kMinCellWidth = 1e-6;      // km
inline constexpr double kMaxMeshCoordinate = 1e7;  // km

// Checks that the origin is finite, every width a finite number from kMinCellWidth, and the
// counts and faces within the limits above; returns what is wrong with its figures, or an
// empty string.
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
// Throws std::invalid_argument, before storing a width, when the layout is not one of numbers
// or its cells cannot be counted within the limits; the faces are left to padded_mesh_problem.
TensorMesh padded_mesh(double xmin, double xmax, double ymin, double ymax,
                       const PaddedMeshLayout& layout);

// What keeps the layout from making a mesh within the limits over that extent, with the
// figures; empty when nothing does. The cells are counted in 64 bits before any width is
// stored, so that no layout allocates beyond the limits.
std::string padded_mesh_problem(double xmin, double xmax, double ymin, double ymax,
                                const PaddedMeshLayout& layout);

}  // namespace orvanta::model
