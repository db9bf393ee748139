// The cube model that an inversion leaves behind for the model file and the model view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvanta::gui {

// The most cubes of one inversion: the largest grid of the window's controls, 500 x 500 x 20.
// Below it only the free memory limits a run; a larger grid is refused before it runs.
inline constexpr std::size_t kModelCapacity = 500 * 500 * 20;

// What the program makes of each cube after a run: its record, its lines of the model file, the
// model view's corner matrix and the view's copies and triangulation of the corners. Measured
// as the program's peak resident memory over runs of 20,000 to 200,000 cubes: 2.1 kB a cube
// besides the run's own storage; rounded up.
inline constexpr std::uint64_t kModelBytesPerCube = 2304;

// One cube: its eight corners, each x, y, z (km, z depth growing downward) and the cube's
// density (kg/m^3). Corners 0-3 are the top face, 4-7 the bottom face, in the order
// (x0,y0) (x0,y1) (x1,y1) (x1,y0) on top and (x1,y1) (x1,y0) (x0,y0) (x0,y1) below.
using CubeCorners = std::array<std::array<float, 4>, 8>;

}  // namespace orvanta::gui
