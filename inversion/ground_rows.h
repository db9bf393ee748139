// Sensitivity rows over a mesh under a ground surface (model/ground_cells.h): air cells attract
// nothing, and the top ground cell of each column reaches the ground over the column's centre
// instead of its layer's top face, so that a coarse mesh follows the terrain.
//
// The builder of prism/ fills whole cells from shared nodes; here each row is then corrected by
// one thin prism per column, the slab between the layer face and the ground (added where the
// ground stands above the face, taken away where it lies below). The slab is at most half a
// layer thick on either side, so a top ground cell is never thinner than half its layer.
#pragma once

#include <cstddef>
#include <span>

#include "model/ground_cells.h"
#include "model/tensor_mesh.h"
#include "prism/cube_grid.h"

namespace orvanta::inversion {

// Corrects rows that prism::fill_sensitivity filled over `mesh` for `stations` (row i at
// rows[i * row_stride], one entry per cell), with the same scale constant: air entries become 0
// and each top ground cell becomes the prism from the ground down to its bottom face. Stations
// are shared among `threads` threads (0: all cores).
void apply_ground(const model::TensorMesh& mesh, const model::GroundCells& cells,
                  std::span<const prism::Station> stations, double scale, std::span<double> rows,
                  std::size_t row_stride, int threads = 0);

}  // namespace orvanta::inversion
