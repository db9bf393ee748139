// Grid cells built by hand, so that isolines and exports are tested apart from the
// interpolations that normally fill the grid.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "fl_isomesh.h"

namespace orvanta::test {

using Cell = Geom_Edges<double, 4, 3>;

// The cell with lower left corner (x0, y0) and size sx by sy; heights of corners 0 .. 3 in the
// grid's order (x0, y0), (x1, y0), (x1, y1), (x0, y1).
inline Cell make_cell(double x0, double y0, double sx, double sy, std::array<double, 4> h) {
  const double xs[4] = {x0, x0 + sx, x0 + sx, x0};
  const double ys[4] = {y0, y0, y0 + sy, y0 + sy};
  Cell c;
  for (std::size_t k = 0; k < 4; ++k) c.vert[k].coord = {xs[k], ys[k], h[k]};
  return c;
}

// Appends a half cell of the given kind with vertices (x, y, height).
inline void add_half_cell(fl_isomesh& c, const std::array<std::array<double, 3>, 3>& v,
                          double kind) {
  Geom_3D_Triangle<double> t;
  for (std::size_t k = 0; k < 3; ++k) t.vert[k].coord = v[k];
  c.edge_cell_mesh.push_back(t);
  c.edge_cell_types.push_back(kind);
}

// nx by ny cells from (x0, y0), row by row as the interpolations store them; height(x, y) gives
// each corner's height.
template <typename Height>
void fill_grid(fl_isomesh& c, double x0, double y0, double sx, double sy, unsigned nx, unsigned ny,
               Height height) {
  for (unsigned i = 0; i < ny; ++i)
    for (unsigned j = 0; j < nx; ++j) {
      const double x = x0 + j * sx, y = y0 + i * sy;
      c.grid_cells.add(
          make_cell(x, y, sx, sy,
                    {height(x, y), height(x + sx, y), height(x + sx, y + sy), height(x, y + sy)}));
    }
}

}  // namespace orvanta::test
