// The batch inversion: stations over a fixed grid of 5 x 10 x 3 cubes of edge 8 km, solved for
// one density per cube by 40 iterations of the conjugate-gradient method for least squares
// on the station rows augmented with first-difference regularisation rows.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "batch/observations.h"
#include "inversion/iteration.h"
#include "model/cube_model.h"
#include "prism/cube_grid.h"

namespace orvanta::batch {

inline constexpr int kIterations = 40;
inline constexpr double kStartDensity = 200.0;  // kg/m^3, every cube
inline constexpr double kRegularisationWeight = 0.002;
// Stations sit 0.4 m above the ground, a value kept in single precision.
inline constexpr double kStationDepth = -static_cast<double>(0.0004f);

// x from 0 to 40 km, y from 0 to 80 km, depth from 0 to 24 km.
inline constexpr prism::CubeGrid kBatchGrid{0, 0, 0, 8, 8, 8, 5, 10, 3};

// The cube model of the batch grid, with what the solver leaves beside it.
struct BatchResult : model::CubeModel {
  std::vector<double> field;     // mGal, the model's attraction at each station
  inversion::SolveOutcome stop;  // exact_fit before kIterations, otherwise iteration_limit
};

// Called after every iteration with its number (from 1) and the squared misfit of the
// augmented system: the station residuals plus the regularisation rows, neither divided nor
// rooted.
using Progress = std::function<void(int iteration, double error)>;

// stations must not be empty.
BatchResult invert_batch(std::span<const Observation> stations, const Progress& progress);

}  // namespace orvanta::batch
