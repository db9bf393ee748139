// Cube models as the desktop program hands them to the model view: 8 rows of (x, y, depth,
// density) per cube, the top face's corners (x0, y0), (x0, y1), (x1, y1), (x1, y0), then the
// bottom face's (x1, y1), (x1, y0), (x0, y0), (x0, y1); cubes numbered x fastest, then y, then
// depth layer, from the origin.
#pragma once

#include <functional>

#include "tmatrix.h"

namespace cube_model {

// Density of the cube in column i, row j, layer k.
using Density = std::function<double(unsigned i, unsigned j, unsigned k)>;

inline TMatrix<double> corners(unsigned nx, unsigned ny, unsigned nz, double side,
                               const Density& density) {
  TMatrix<double> m(nx * ny * nz * 8, 4);
  int row = 0;
  for (unsigned k = 0; k < nz; ++k)
    for (unsigned j = 0; j < ny; ++j)
      for (unsigned i = 0; i < nx; ++i) {
        const double x0 = i * side, x1 = x0 + side, y0 = j * side, y1 = y0 + side;
        const double top = k * side, bottom = top + side;
        const double corner[8][3] = {{x0, y0, top},    {x0, y1, top},    {x1, y1, top},
                                     {x1, y0, top},    {x1, y1, bottom}, {x1, y0, bottom},
                                     {x0, y0, bottom}, {x0, y1, bottom}};
        for (const auto& c : corner) {
          m[row][0] = c[0], m[row][1] = c[1], m[row][2] = c[2];
          m[row][3] = density(i, j, k);
          ++row;
        }
      }
  return m;
}

// 10 x 10 x 2 cubes of side 5: the top layer's density is 10 times the column number, so that
// column i is class i; the bottom layer is 110, the highest class.
inline TMatrix<double> ten_by_ten_by_two() {
  return corners(10, 10, 2, 5,
                 [](unsigned i, unsigned, unsigned k) { return k == 0 ? 10.0 * i : 110.0; });
}

}  // namespace cube_model
