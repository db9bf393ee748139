// Sensitivity matrix of a mesh of rectangular cells: the attraction in mGal of every
// unit-density cell at every station, or any other kind of datum of row_kind.h.
#pragma once

#include <span>

#include "cube_grid.h"
#include "row_kind.h"

namespace orvanta::prism {

// The faces of a tensor mesh along each axis, increasing: nx + 1, ny + 1 and nz + 1 values.
// Cells are numbered x fastest, then y, then depth, as in CubeGrid.
struct NodeAxes {
  std::span<const double> x, y, z;

  std::size_t cell_count() const { return (x.size() - 1) * (y.size() - 1) * (z.size() - 1); }
};

// Writes row i (station i) into out[i * row_stride + cell index]; each station has its own
// depth. scale is one of the constants of prism_kernel.h. Neighbouring cells share corners, so
// each node's corner term is evaluated once per station and every cell is formed from its eight
// nodes. Stations are shared among `threads` threads (0: all cores).
void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads = 0);

// The same rows rounded to single precision when stored; the node differences stay in double.
void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<float> out, std::size_t row_stride, int threads = 0);

// Rows of any kind of datum, in its unit per unit property of each cell, with the same node
// sharing: every kind's node terms are again a few logarithms and arctangents per node.
void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, const RowKind& kind,
                      std::span<double> out, std::size_t row_stride, int threads = 0);
void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, const RowKind& kind,
                      std::span<float> out, std::size_t row_stride, int threads = 0);

// The grid's faces are x0 + m * dx, as CubeGrid::x_at computes them.
void fill_sensitivity(const CubeGrid& grid, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads = 0);

}  // namespace orvanta::prism
