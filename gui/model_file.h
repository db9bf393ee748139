// What an inversion's cube model becomes outside the engine: the program's corner records, and
// from them the text file "modelo.txt", the density range of the log and the model view's
// corner matrix.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "contour/tmatrix.h"
#include "gui/cube_model.h"
#include "model/cube_model.h"

namespace orvanta::gui {

// The corners of every cell of the model (single precision, in the order of CubeCorners) and
// its density into records[0..cells-1]; later records are left as they are. records must hold
// every cell.
void write_corner_records(const model::CubeModel& model, std::span<CubeCorners> records);

// The count line, one line of the 24 corner coordinates per cube ("%5.1f", single blanks), the
// line " densidades " and one density line per cube (" %7.1f"); 2 * cubes + 2 lines, each
// ended by a line feed alone.
std::string model_file_text(std::span<const CubeCorners> cubes);

// Writes model_file_text to `path` through a temporary file renamed over it once complete, so
// a failure leaves any earlier file whole. Returns an empty string, or the log's message.
std::string write_model_file(const std::filesystem::path& path, std::span<const CubeCorners> cubes);

// The smaller of 0 and every density, and the larger of 0 and every density.
struct DensityRange {
  double lo = 0, hi = 0;
};
DensityRange density_range(std::span<const CubeCorners> cubes);

// dom: 8 rows per cube (its corners in order) of x, y, z and density.
TMatrix<double> model_view_matrix(std::span<const CubeCorners> cubes);

}  // namespace orvanta::gui
