#include "model_file.h"

#include <cstdio>

#include "pending_file.h"

namespace orvanta::gui {
namespace {

void append(std::string& text, const char* format, double value) {
  char field[64];
  std::snprintf(field, sizeof field, format, value);
  text += field;
}

}  // namespace

std::string model_file_text(std::span<const CubeCorners> cubes) {
  std::string text = " numero de cubos en modelo: " + std::to_string(cubes.size()) + "\n";
  for (const CubeCorners& cube : cubes) {
    const char* separator = "";
    for (const auto& corner : cube)
      for (int v = 0; v < 3; ++v) {
        text += separator;
        append(text, "%5.1f", corner[v]);
        separator = " ";
      }
    text += '\n';
  }
  text += " densidades \n";
  for (const CubeCorners& cube : cubes) append(text, " %7.1f\n", cube[0][3]);
  return text;
}

std::string write_model_file(const std::filesystem::path& path,
                             std::span<const CubeCorners> cubes) {
  common::PendingFile file(path);
  file.stream() << model_file_text(cubes);
  if (!file.written() || !file.commit()) return "no se pudo escribir \"" + path.string() + "\"";
  return {};
}

DensityRange density_range(std::span<const CubeCorners> cubes) {
  DensityRange range;
  for (const CubeCorners& cube : cubes) {
    const double density = cube[0][3];
    if (density < range.lo) range.lo = density;
    if (density > range.hi) range.hi = density;
  }
  return range;
}

TMatrix<double> model_view_matrix(std::span<const CubeCorners> cubes) {
  TMatrix<double> dom(unsigned(cubes.size() * 8), 4);
  int row = 0;
  for (const CubeCorners& cube : cubes)
    for (const auto& corner : cube) {
      for (unsigned v = 0; v < 4; ++v) dom[row][v] = corner[v];
      ++row;
    }
  return dom;
}

}  // namespace orvanta::gui
