// The cells of a mesh from the corner terms of its nodes, one depth at a time: along each line
// of nodes the differences along x, between neighbouring lines those along y, and between
// neighbouring depths those in depth give every cell its signed eight-corner sum. The order of
// the subtractions is that of differencing all nodes along x, then along y, then in depth.
//
// Node (m, l) of a depth is terms[l * stride + m]; cell (m, l) of a depth is out[l * nx + m];
// xy holds the differences along x and y of the depth above, one per cell, and receives those
// of the present depth.
#pragma once

#include <cstddef>

namespace orvanta::prism {

struct CellLayerShape {
  std::size_t stride, nx, ny;
};

// The first depth of nodes, above which there are no cells: xy only.
void first_xy_differences(const double* terms, CellLayerShape shape, double* xy);

// out = scale * the cells between the depth above and this one, rounded once to T when stored.
void cell_layer(const double* terms, CellLayerShape shape, double scale, double* xy, double* out);
void cell_layer(const double* terms, CellLayerShape shape, double scale, double* xy, float* out);

}  // namespace orvanta::prism
