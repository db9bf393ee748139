// Horizontal slices and vertical sections of a cube model, and where their cells land in a
// plot: the display-free half of the "Fatias e seções" window.
//
// A cut is a plane through the cells of one layer (a slice), one row of constant y (a section
// along x) or one column of constant x (a section along y). Its cells are rectangles on two
// axes: u across (x, or y for a section along y) and v (y for a slice, depth for a section),
// both in km, with their densities in kg/m^3.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "model/cube_model.h"

namespace orvanta::gui {

enum class CutKind { horizontal, along_x, along_y };

struct CutCell {
  double u0, u1, v0, v1;  // km
  double density;         // kg/m^3
};

struct ModelCut {
  std::vector<CutCell> cells;
  double u_lo = 0, u_hi = 0, v_lo = 0, v_hi = 0;  // the cut's extent, km
};

// How many cuts of a kind the mesh has: its layers, its rows along y or its columns along x.
int cut_count(const model::TensorMesh& mesh, CutKind kind);

// The cells of cut `position` (0 .. cut_count - 1), clamped into that range.
ModelCut model_cut(const model::CubeModel& model, CutKind kind, int position);

// Where cut `position` lies across the cuts: the depth range of a layer, the y range of a row
// or the x range of a column, km.
std::array<double, 2> cut_span(const model::TensorMesh& mesh, CutKind kind, int position);

// The smallest and largest density of the model that are numbers; empty when none is.
std::optional<std::array<double, 2>> density_limits(const model::CubeModel& model);

struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Places a cut in the pixels of a plot: u grows to the right; v grows upward on a slice (north
// up) and downward on a section (depth down). A slice keeps a km as long north as east, in the
// largest such box centred in the room; a section fills the room.
class CutPlacement {
 public:
  CutPlacement(const ModelCut& cut, CutKind kind, PixelBox room);
  const PixelBox& area() const { return area_; }
  int x_at(double u) const;
  int y_at(double v) const;
  // A cell from the pixel of its one edge to that of the other, so that neighbours share
  // their edge and no gap or overlap shows between them.
  PixelBox cell_box(const CutCell& c) const;

 private:
  PixelBox area_;
  double u_lo_, u_hi_, v_lo_, v_hi_;
  bool v_down_;
};

}  // namespace orvanta::gui
