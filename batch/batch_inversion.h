// The batch inversion: stations over a fixed grid of 5 x 10 x 3 cubes of edge 8 km, solved for
// one density per cube by 40 iterations of the conjugate-gradient method for least squares
// on the station rows augmented with first-difference regularisation rows.
#pragma once

#include <span>
#include <vector>

#include "cgls.h"
#include "cube_grid.h"
#include "observations.h"

namespace orvanta::batch {

inline constexpr int kIterations = 40;
inline constexpr double kStartDensity = 200.0;  // kg/m^3, every cube
inline constexpr double kRegularisationWeight = 0.002;
// Stations sit 0.4 m above the ground, a value kept in single precision.
inline constexpr double kStationDepth = -static_cast<double>(0.0004f);

// x from 0 to 40 km, y from 0 to 80 km, depth from 0 to 24 km.
inline constexpr prism::CubeGrid kBatchGrid{0, 0, 0, 8, 8, 8, 5, 10, 3};

struct BatchResult {
  std::vector<double> density;  // kg/m^3, one per cube in grid order
  std::vector<double> field;    // mGal, the model's attraction at each station
  int iterations = 0;           // fewer than kIterations only after an exact fit
};

// stations must not be empty. progress receives the squared misfit of the augmented system:
// the station residuals plus the regularisation rows, neither divided nor rooted.
BatchResult invert_batch(std::span<const Observation> stations, const Progress& progress);

}  // namespace orvanta::batch
