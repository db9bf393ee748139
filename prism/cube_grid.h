// A regular grid of equal cubes (right rectangular prisms) below a survey, and the stations
// that observe it. Same frame and units as prism_kernel.h: km, z depth growing downward.
#pragma once

#include <cstddef>

namespace orvanta::prism {

struct CubeGrid {
  double x0 = 0, y0 = 0, z0 = 0;  // corner of the first cube with the smallest coordinates
  double dx = 1, dy = 1, dz = 1;  // cube edges
  int nx = 0, ny = 0, nz = 0;     // cubes along x, along y and in depth

  std::size_t cube_count() const { return std::size_t(nx) * std::size_t(ny) * std::size_t(nz); }
  // Cubes are numbered x fastest, then y, then depth layer, from the origin.
  std::size_t cube_index(int m, int l, int k) const {
    return (std::size_t(k) * std::size_t(ny) + std::size_t(l)) * std::size_t(nx) + std::size_t(m);
  }
  double x_at(int m) const { return x0 + m * dx; }
  double y_at(int l) const { return y0 + l * dy; }
  double z_at(int k) const { return z0 + k * dz; }
};

struct Station {
  double x = 0, y = 0, z = 0;
};

}  // namespace orvanta::prism
