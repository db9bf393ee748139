// Sensitivity matrix of a cube grid: the attraction in mGal of every unit-density cube at every
// station.
#pragma once

#include <span>

#include "cube_grid.h"

namespace orvanta::prism {

// Writes row i (station i) into out[i * row_stride + cube index], cubes numbered as in CubeGrid.
// scale is one of the constants of prism_kernel.h. Neighbouring cubes share corners, so each grid
// node's corner term is evaluated once per station and every cube is formed from its eight nodes.
// Stations are shared among `threads` threads (0: all cores).
void fill_sensitivity(const CubeGrid& grid, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads = 0);

}  // namespace orvanta::prism
