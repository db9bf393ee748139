// What the tests of the model and data files share: a small mesh whose cells all differ in
// size so that a swapped axis or a reversed layer shows.
#pragma once

#include <vector>

#include "model/cube_model.h"
#include "scratch_folder.h"

namespace orvanta::test {

// 4 x 3 x 3 cells; the top 120 m above the ground (z0 = -0.12 km).
inline model::TensorMesh uneven_mesh() {
  return {-1.25, 3.5, -0.12, {0.4, 0.2, 0.2, 0.5}, {0.3, 0.6, 0.9}, {0.05, 0.1, 0.25}};
}

// Each digit of a density tells one index, so that any cell in the wrong place shows:
// 1000 k + 100 j + 10 i - 150 kg/m^3.
inline model::CubeModel indexed_model(const model::TensorMesh& mesh) {
  model::CubeModel model{mesh, std::vector<double>(mesh.cell_count())};
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        model.density[mesh.cell_index(i, j, k)] = 1000.0 * k + 100.0 * j + 10.0 * i - 150;
  return model;
}

}  // namespace orvanta::test
