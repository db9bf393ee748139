// Which cells of a tensor mesh hold ground and which are air, and a padded mesh whose top
// holds the highest ground. Frame and units as in ground_surface.h: km, z depth growing
// downward, ground of elevation e at z = -e.
//
// The rule: a cell is ground when its centre lies at or below the ground over the centre of its
// column (SimPEG's default for active cells), air otherwise; and the top ground cell of each
// column reaches the ground there, its top face moved from the layer face up or down by at most
// half a layer (inversion/ground_rows.h gives its attraction), so that a coarse mesh follows the
// terrain instead of a staircase. The model keeps one density per whole cell of the tensor mesh,
// and no top ground cell is thinner than half its layer, so none is a sliver that the data
// cannot see. On a rugged synthetic (bench/terrain_air_cells.cpp: 1.2 km of relief, slopes to
// 37 degrees, stations 1 m above the ground, 250 m cells) the gz of the ground cells lies
// 2.0 mGal rms from the exact terrain's, against 7.0 mGal for the plain staircase of whole
// cells and 11 mGal for whole cells lying below the ground (GRAV3D's rule). Stations keep their
// own elevations and may lie inside a ground cell, where the closed form of the prism holds.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "model/ground_surface.h"
#include "model/tensor_mesh.h"

namespace orvanta::model {

struct GroundCells {
  // Per column (x fastest, then y): the ground over its centre, km above the datum, which is
  // where its top ground cell begins, and the first layer from the top that is ground (layers
  // above it are air).
  std::vector<double> column_elevation;
  std::vector<int> first_ground_layer;
  // Per cell, in TensorMesh::cell_index order: 1 ground, 0 air.
  std::vector<unsigned char> ground;
  std::size_t ground_count = 0;
};

// The ground over each column's centre, x fastest; NaN where the surface does not reach.
std::vector<double> column_elevations(const TensorMesh& mesh, const GroundSurface& ground);

// Throws std::invalid_argument naming the column (its centre x, y in km) where its elevation is
// not a number (the surface does not reach it), stands above the mesh top (the mesh would cut
// the terrain off) or leaves no ground cell (at or below the centre of the bottom layer).
GroundCells ground_cells(const TensorMesh& mesh, std::span<const double> column_elevation);
GroundCells ground_cells(const TensorMesh& mesh, const GroundSurface& ground);

// The depth of each cell's centre below the ground over its column, km, for depth weighting
// measured from the local ground; NaN for air cells.
std::vector<double> depth_below_ground(const TensorMesh& mesh, const GroundCells& cells);

// padded_mesh over the same extent, its top at the highest ground over its columns rounded up
// to a whole number of core cells above the datum (layer faces then fall on whole multiples of
// the cell, the datum among them), and its core reaching layout.depth below the lowest ground
// over its columns. Throws std::invalid_argument as ground_cells does when the surface does not
// reach a column, and as padded_mesh does for the layout.
TensorMesh padded_mesh_over_ground(double xmin, double xmax, double ymin, double ymax,
                                   const PaddedMeshLayout& layout, const GroundSurface& ground);

}  // namespace orvanta::model
