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

struct TwoBlocksLayout {
  int cells = 16, layers = 8;            // cells across (x and y) and layers down
  double cell = 1;                       // km, the edge of every cell
  int stations_x = 16, stations_y = 16;  // a lattice over the mesh, 0.1 km above the ground
  double sigma = 0.1;                    // mGal, the noise's standard deviation
  unsigned seed = 1;
};

// The shallow block (+300 kg/m^3) spans 3 cells across near a quarter of each axis and the
// layers from 1/8 to 1/4 of the depth; the deep one (-200 kg/m^3) 3 cells across near three
// quarters and the layers from 3/8 to 5/8.
TwoBlocks two_blocks(const TwoBlocksLayout& layout);

// `cells` x `cells` x `layers` cells of 1 km with a station over every cell centre.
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
