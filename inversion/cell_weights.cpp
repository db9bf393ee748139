#include "inversion/cell_weights.h"

#include <algorithm>
#include <cmath>

namespace orvanta::inversion {
namespace {

void normalise(std::vector<double>& w) {
  const double largest = w.empty() ? 1.0 : *std::max_element(w.begin(), w.end());
  if (largest > 0)
    for (double& v : w) v /= largest;
}

}  // namespace

std::vector<double> depth_weights(const model::TensorMesh& mesh, const model::Survey& survey,
                                  double exponent) {
  double level = 0;
  for (const auto& s : survey.stations) level += s.z;
  if (!survey.stations.empty()) level /= static_cast<double>(survey.stations.size());
  double smallest = mesh.dz.front();
  for (const auto* widths : {&mesh.dx, &mesh.dy, &mesh.dz})
    smallest = std::min(smallest, *std::min_element(widths->begin(), widths->end()));
  const double z0 = 0.5 * smallest;

  const auto zc = mesh.z_centres();
  const std::size_t layer = mesh.dx.size() * mesh.dy.size();
  std::vector<double> w(mesh.cell_count());
  for (std::size_t k = 0; k < zc.size(); ++k) {
    const double wk = std::pow(std::abs(zc[k] - level) + z0, -0.5 * exponent);
    std::fill_n(w.begin() + static_cast<long>(k * layer), layer, wk);
  }
  normalise(w);
  return w;
}

std::vector<double> sensitivity_weights(const model::TensorMesh& mesh,
                                        std::span<const double> column_squares) {
  const auto volumes = cell_volumes(mesh);
  std::vector<double> w(column_squares.size());
  for (std::size_t j = 0; j < w.size(); ++j)
    w[j] = std::sqrt(std::sqrt(column_squares[j]) / volumes[j]);
  normalise(w);
  return w;
}

std::vector<double> cell_volumes(const model::TensorMesh& mesh) {
  std::vector<double> v(mesh.cell_count());
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        v[mesh.cell_index(i, j, k)] =
            mesh.dx[std::size_t(i)] * mesh.dy[std::size_t(j)] * mesh.dz[std::size_t(k)];
  return v;
}

}  // namespace orvanta::inversion
