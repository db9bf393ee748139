#include "model/ground_cells.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/format_text.h"

namespace orvanta::model {
namespace {

using common::format_text;

// Ground this far above a face still counts as at the face: the top of a padded mesh is a whole
// number of cells computed in floating point, a micrometre is below any survey's resolution.
constexpr double kFaceTolerance = 1e-9;  // km

std::string column_text(const TensorMesh& mesh, std::size_t column) {
  const auto xc = mesh.x_centres(), yc = mesh.y_centres();
  return format_text("the column centred at x %g, y %g km", xc[column % xc.size()],
                     yc[column / xc.size()]);
}

std::invalid_argument unreached(const TensorMesh& mesh, std::size_t column) {
  return std::invalid_argument("the ground surface does not reach " + column_text(mesh, column) +
                               ": it must cover the whole mesh");
}

}  // namespace

std::vector<double> column_elevations(const TensorMesh& mesh, const GroundSurface& ground) {
  const auto xc = mesh.x_centres(), yc = mesh.y_centres();
  std::vector<double> out;
  out.reserve(xc.size() * yc.size());
  for (double y : yc)
    for (double x : xc) out.push_back(ground.elevation(x, y));
  return out;
}

GroundCells ground_cells(const TensorMesh& mesh, std::span<const double> column_elevation) {
  const std::size_t columns = mesh.dx.size() * mesh.dy.size();
  if (column_elevation.size() != columns)
    throw std::invalid_argument("ground_cells: one elevation per column is needed");
  const auto zc = mesh.z_centres();
  const double top = -mesh.z0;
  GroundCells cells;
  cells.column_elevation.assign(column_elevation.begin(), column_elevation.end());
  cells.first_ground_layer.resize(columns);
  cells.ground.assign(mesh.cell_count(), 0);
  for (std::size_t c = 0; c < columns; ++c) {
    const double e = column_elevation[c];
    if (std::isnan(e)) throw unreached(mesh, c);
    if (!(e <= top + kFaceTolerance))
      throw std::invalid_argument(format_text(
          "the ground over %s stands at %g km, above the mesh top at %g km: the mesh must reach "
          "above the highest ground",
          column_text(mesh, c).c_str(), e, top));
    const auto first = std::lower_bound(zc.begin(), zc.end(), -e);
    if (first == zc.end())
      throw std::invalid_argument(format_text(
          "the ground over %s lies at %g km, not above the centre of the mesh's bottom layer at "
          "%g km: the column holds no ground",
          column_text(mesh, c).c_str(), e, -zc.back()));
    const int k0 = static_cast<int>(first - zc.begin());
    cells.first_ground_layer[c] = k0;
    for (std::size_t k = std::size_t(k0); k < zc.size(); ++k) cells.ground[k * columns + c] = 1;
    cells.ground_count += zc.size() - std::size_t(k0);
  }
  return cells;
}

GroundCells ground_cells(const TensorMesh& mesh, const GroundSurface& ground) {
  return ground_cells(mesh, column_elevations(mesh, ground));
}

std::vector<double> depth_below_ground(const TensorMesh& mesh, const GroundCells& cells) {
  const auto zc = mesh.z_centres();
  const std::size_t columns = cells.column_elevation.size();
  std::vector<double> depth(mesh.cell_count(), std::nan(""));
  for (std::size_t k = 0; k < zc.size(); ++k)
    for (std::size_t c = 0; c < columns; ++c)
      if (cells.ground[k * columns + c]) depth[k * columns + c] = zc[k] + cells.column_elevation[c];
  return depth;
}

TensorMesh padded_mesh_over_ground(double xmin, double xmax, double ymin, double ymax,
                                   const PaddedMeshLayout& layout, const GroundSurface& ground) {
  // The columns do not depend on the depth: place them first, then read the ground over them.
  const TensorMesh level = padded_mesh(xmin, xmax, ymin, ymax, layout);
  const auto elevation = column_elevations(level, ground);
  for (std::size_t c = 0; c < elevation.size(); ++c)
    if (std::isnan(elevation[c])) throw unreached(level, c);
  const auto [lowest, highest] = std::minmax_element(elevation.begin(), elevation.end());
  const double top = std::ceil(*highest / layout.cell - 1e-9) * layout.cell;

  PaddedMeshLayout deeper = layout;
  deeper.depth = top - *lowest + layout.depth;
  TensorMesh mesh = padded_mesh(xmin, xmax, ymin, ymax, deeper);
  mesh.z0 = -top;
  return mesh;
}

}  // namespace orvanta::model
