// Which horizontal slices and vertical sections of a model the report draws: slices spread
// over the depth of the mesh's core, and two sections through its strongest features, the
// cells that depart most from the reference.
//
// The core of an axis is where a padded mesh has its fine cells of one width; the padding that
// grows towards the sides and below holds no detail worth a picture.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "model/tensor_mesh.h"

namespace orvanta::report {

struct CellRange {
  int first = 0, last = 0;  // inclusive
  int count() const { return last - first + 1; }
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The longest run of cells within 1 % of the narrowest width (the first such run on a tie);
// every cell when that run holds fewer than three. `widths` must not be empty.
CellRange core_cells(std::span<const double> widths);

struct MeshCore {
  CellRange x, y, z;
};
MeshCore mesh_core(const model::TensorMesh& mesh);

// Up to `count` layers of the core, for depths spread evenly over it (the middles of `count`
// equal parts), each the layer that holds its depth, without repeats, from the top down.
std::vector<int> slice_layers(const model::TensorMesh& mesh, int count);

enum class SectionAxis { along_x, along_y };

// A vertical section: along x through row `row` of cells (constant y), or along y through
// column `column` (constant x).
struct Section {
  SectionAxis axis = SectionAxis::along_x;
  int row = 0, column = 0, layer = 0;  // the cell the section was chosen for
  friend bool operator==(const Section&, const Section&) = default;
};

// Two sections through the core. The first runs along the core's longer side through its
// strongest cell (largest |departure|). The second runs parallel to it through the strongest
// cell of another feature: one at least a quarter of the core's shorter side away horizontally,
// off the first section's line, and at least a quarter as strong; without such a feature it
// crosses the first at right angles through the strongest cell. A model without any departure
// is cut through the middle of the core. `departure` holds one value per cell (model minus
// reference, 0 where a cell is not to be considered).
std::array<Section, 2> section_lines(const model::TensorMesh& mesh,
                                     std::span<const double> departure);

}  // namespace orvanta::report
