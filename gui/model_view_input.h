// What the model view draws of a cube model, made without the window: the corner matrix (the
// program's `dom`) and the view's input computed from it. At the largest grids this takes
// seconds, so an inversion's worker makes it beside the model it found.
#pragma once

#include <span>

#include "contour/fl_isomesh.h"
#include "contour/tmatrix.h"
#include "gui/cube_model.h"

namespace orvanta::gui {

// The view's interpolation and layer displays, read from it in the window's thread.
struct ViewModes {
  int interpolation = 0, surface = 0, map = 0;
};

struct ModelViewInput {
  TMatrix<double> corners;  // 8 rows per cube, as model_view_matrix makes them
  fl_isomesh layers;        // the view's contour object as its graph_cb would leave it
  int interpolated = 0;     // the interpolation those layers hold: the view's next last_interp
};

ModelViewInput model_view_input(std::span<const CubeCorners> cubes, const ViewModes& modes);

}  // namespace orvanta::gui
