// The one value an inversion hands to every writer and view: the mesh and one density per
// cell. Older shapes (the batch program's cube list, the desktop program's corner records and
// "modelo.txt") are made from it where they are written.
#pragma once

#include <vector>

#include "model/tensor_mesh.h"

namespace orvanta::model {

struct CubeModel {
  TensorMesh mesh;
  std::vector<double> density;  // kg/m^3, one per cell in TensorMesh::cell_index order
};

}  // namespace orvanta::model
