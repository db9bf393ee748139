#include "gui/model_view_input.h"

#include "contour/contour_view.h"
#include "gui/model_file.h"

namespace orvanta::gui {

// The view asks for a fresh interpolation of every new model (last_interp 3 is none of the
// methods), as it always has.
ModelViewInput model_view_input(std::span<const CubeCorners> cubes, const ViewModes& modes) {
  ModelViewInput input;
  input.corners = model_view_matrix(cubes);
  input.layers.set_input_data(input.corners);
  input.interpolated = contour::compute_layers(input.layers, modes.interpolation, 3,
                                               modes.surface, modes.map);
  return input;
}

}  // namespace orvanta::gui
