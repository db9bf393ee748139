#include "gui/model_file.h"

#include <cstdio>

#include "common/pending_file.h"

namespace orvanta::gui {
namespace {

void append(std::string& text, const char* format, double value) {
  char field[64];
  std::snprintf(field, sizeof field, format, value);
  text += field;
}

}  // namespace

void write_corner_records(const model::CubeModel& model, std::span<CubeCorners> records) {
  const model::TensorMesh& mesh = model.mesh;
  const auto xs = mesh.x_nodes(), ys = mesh.y_nodes(), zs = mesh.z_nodes();
  for (int k = 0; k < mesh.nz(); ++k)
    for (int l = 0; l < mesh.ny(); ++l)
      for (int m = 0; m < mesh.nx(); ++m) {
        const double x0 = xs[std::size_t(m)], x1 = xs[std::size_t(m) + 1];
        const double y0 = ys[std::size_t(l)], y1 = ys[std::size_t(l) + 1];
        const double z0 = zs[std::size_t(k)], z1 = zs[std::size_t(k) + 1];
        const double corners[8][3] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
                                      {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}};
        const std::size_t c = mesh.cell_index(m, l, k);
        const float density = static_cast<float>(model.density[c]);
        for (int n = 0; n < 8; ++n)
          records[c][n] = {static_cast<float>(corners[n][0]), static_cast<float>(corners[n][1]),
                           static_cast<float>(corners[n][2]), density};
      }
}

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
