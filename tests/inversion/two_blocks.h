// A synthetic survey of the inversion tests: two buried blocks of different density at
// different depths under a grid of stations, with Gaussian noise of known sigma, and the
// measures of how well an inverted model recovers each block.
#pragma once

#include <cstddef>
#include <vector>

#include "model/cube_model.h"
#include "model/survey.h"

namespace orvanta::inversion::testing {

struct Block {
  int i0, i1, j0, j1, k0, k1;  // cell ranges, inclusive
  double density;              // kg/m^3
};

struct TwoBlocks {
  model::CubeModel truth;
  model::Survey survey;  // noisy values, sigma assigned
  Block shallow, deep;
};

// `cells` x `cells` core cells of 1 km, `layers` layers of 1 km; stations over every cell
// centre at 0.1 km height; noise of standard deviation sigma (mGal), seeded.
TwoBlocks two_blocks(int cells, int layers, double sigma, unsigned seed);

struct Recovered {
  // km: depth of the density centroid of the anomalous cells of the block's sign near it (at
  // least a quarter of the largest such density within two cells of it horizontally)
  double depth;
  double density;  // kg/m^3: mean over the true block's cells
};
Recovered recovered(const model::CubeModel& model, const Block& block);

// The true centroid depth of a block, km.
double true_depth(const model::TensorMesh& mesh, const Block& block);

}  // namespace orvanta::inversion::testing
