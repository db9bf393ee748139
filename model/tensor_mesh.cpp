#include "model/tensor_mesh.h"

#include <cmath>
#include <string>

namespace orvanta::model {
namespace {

std::vector<double> faces(double origin, const std::vector<double>& widths) {
  std::vector<double> out(widths.size() + 1);
  out[0] = origin;
  for (std::size_t i = 0; i < widths.size(); ++i) out[i + 1] = out[i] + widths[i];
  return out;
}

std::vector<double> centres(double origin, const std::vector<double>& widths) {
  const auto f = faces(origin, widths);
  std::vector<double> out(widths.size());
  for (std::size_t i = 0; i < widths.size(); ++i) out[i] = 0.5 * (f[i] + f[i + 1]);
  return out;
}

// Padding widths growing outward from the core: the first is cell * factor.
std::vector<double> padding_widths(double cell, int count, double factor) {
  std::vector<double> out;
  double w = cell;
  for (int i = 0; i < count; ++i) out.push_back(w *= factor);
  return out;
}

// Core cells over [lo, hi], at least one, centred on the interval.
std::pair<double, int> core_cells(double lo, double hi, double cell) {
  const int n = std::max(1, static_cast<int>(std::ceil((hi - lo) / cell - 1e-9)));
  return {0.5 * (lo + hi) - 0.5 * n * cell, n};
}

}  // namespace

std::vector<double> TensorMesh::x_nodes() const { return faces(x0, dx); }
std::vector<double> TensorMesh::y_nodes() const { return faces(y0, dy); }
std::vector<double> TensorMesh::z_nodes() const { return faces(z0, dz); }
std::vector<double> TensorMesh::x_centres() const { return centres(x0, dx); }
std::vector<double> TensorMesh::y_centres() const { return centres(y0, dy); }
std::vector<double> TensorMesh::z_centres() const { return centres(z0, dz); }

std::string mesh_problem(const TensorMesh& mesh) {
  if (!std::isfinite(mesh.x0) || !std::isfinite(mesh.y0) || !std::isfinite(mesh.z0))
    return "the mesh origin is not a finite number";
  const std::pair<const char*, const std::vector<double>*> axes[] = {
      {"x", &mesh.dx}, {"y", &mesh.dy}, {"z", &mesh.dz}};
  for (const auto& [name, widths] : axes) {
    if (widths->empty()) return std::string("the mesh has no cell along ") + name;
    for (double w : *widths)
      if (!(w > 0) || !std::isfinite(w))
        return std::string("a cell width along ") + name + " is not a positive number";
  }
  return {};
}

TensorMesh mesh_of_grid(const prism::CubeGrid& grid) {
  TensorMesh mesh{grid.x0,
                  grid.y0,
                  grid.z0,
                  std::vector<double>(std::size_t(grid.nx), grid.dx),
                  std::vector<double>(std::size_t(grid.ny), grid.dy),
                  std::vector<double>(std::size_t(grid.nz), grid.dz)};
  return mesh;
}

TensorMesh padded_mesh(double xmin, double xmax, double ymin, double ymax,
                       const PaddedMeshLayout& layout) {
  const auto pad = padding_widths(layout.cell, layout.padding, layout.factor);
  double pad_total = 0;
  for (double w : pad) pad_total += w;

  TensorMesh mesh;
  const auto [cx0, cnx] = core_cells(xmin, xmax, layout.cell);
  const auto [cy0, cny] = core_cells(ymin, ymax, layout.cell);
  const int cnz = std::max(1, static_cast<int>(std::ceil(layout.depth / layout.cell - 1e-9)));
  mesh.x0 = cx0 - pad_total;
  mesh.y0 = cy0 - pad_total;
  mesh.z0 = 0;
  auto axis = [&](int core, bool both_sides) {
    std::vector<double> w(both_sides ? pad.rbegin() : pad.rend(), pad.rend());
    w.insert(w.end(), std::size_t(core), layout.cell);
    w.insert(w.end(), pad.begin(), pad.end());
    return w;
  };
  mesh.dx = axis(cnx, true);
  mesh.dy = axis(cny, true);
  mesh.dz = axis(cnz, false);
  return mesh;
}

}  // namespace orvanta::model
