#include "inversion/model_objective.h"

#include <cmath>
#include <utility>

namespace orvanta::inversion {

ModelObjective::ModelObjective(const model::TensorMesh& mesh, std::span<const double> cell_weights,
                               std::vector<double> reference,
                               const std::array<double, kTermCount>& alphas)
    : reference_(std::move(reference)) {
  const int nx = mesh.nx(), ny = mesh.ny(), nz = mesh.nz();
  const auto& dx = mesh.dx;
  const auto& dy = mesh.dy;
  const auto& dz = mesh.dz;
  smallness_weight_.resize(mesh.cell_count());
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const std::size_t c = mesh.cell_index(i, j, k);
        const double w = cell_weights[c];
        smallness_weight_[c] = alphas[smallness] * dx[i] * dy[j] * dz[k] * w * w;
      }
  // A neighbour pair along one axis: centre distance h and face area give V_f = h * area.
  auto pair = [&](int axis, std::size_t lo, std::size_t hi, double h, double area) {
    const double w = 0.5 * (cell_weights[lo] + cell_weights[hi]);
    differences_[std::size_t(axis)].push_back({static_cast<std::uint32_t>(lo),
                                               static_cast<std::uint32_t>(hi), 1.0 / h,
                                               alphas[std::size_t(axis) + 1] * h * area * w * w});
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const std::size_t c = mesh.cell_index(i, j, k);
        if (i + 1 < nx)
          pair(0, c, mesh.cell_index(i + 1, j, k), 0.5 * (dx[i] + dx[i + 1]), dy[j] * dz[k]);
        if (j + 1 < ny)
          pair(1, c, mesh.cell_index(i, j + 1, k), 0.5 * (dy[j] + dy[j + 1]), dx[i] * dz[k]);
        if (k + 1 < nz)
          pair(2, c, mesh.cell_index(i, j, k + 1), 0.5 * (dz[k] + dz[k + 1]), dx[i] * dy[j]);
      }
}

std::vector<double> ModelObjective::term_rows(int term, std::span<const double> m) const {
  std::vector<double> rows;
  if (term == smallness) {
    rows.resize(m.size());
    for (std::size_t c = 0; c < m.size(); ++c) rows[c] = m[c] - reference_[c];
    return rows;
  }
  const auto& diffs = differences_[std::size_t(term) - 1];
  rows.resize(diffs.size());
  for (std::size_t f = 0; f < diffs.size(); ++f)
    rows[f] = (m[diffs[f].hi] - m[diffs[f].lo]) * diffs[f].inverse_distance;
  return rows;
}

void ModelObjective::set_irls_weights(int term, std::vector<double> r) {
  irls_[std::size_t(term)] = std::move(r);
}

double ModelObjective::term_value(int term, std::span<const double> m) const {
  const auto rows = term_rows(term, m);
  double sum = 0;
  for (std::size_t f = 0; f < rows.size(); ++f) {
    const double weight =
        term == smallness ? smallness_weight_[f] : differences_[std::size_t(term) - 1][f].weight;
    sum += weight * irls(term, f) * rows[f] * rows[f];
  }
  return sum;
}

double ModelObjective::value(std::span<const double> m) const {
  double sum = 0;
  for (int t = 0; t < kTermCount; ++t) sum += term_value(t, m);
  return sum;
}

// Half the gradient is half the Hessian applied to m, less the reference's share in the
// smallness: the gradient terms act on m itself.
void ModelObjective::add_half_gradient(std::span<const double> m, double factor,
                                       std::span<double> out) const {
  add_half_hessian_product(m, factor, out);
  for (std::size_t c = 0; c < m.size(); ++c)
    out[c] -= factor * smallness_weight_[c] * irls(smallness, c) * reference_[c];
}

void ModelObjective::add_half_hessian_product(std::span<const double> v, double factor,
                                              std::span<double> out) const {
  for (std::size_t c = 0; c < v.size(); ++c)
    out[c] += factor * smallness_weight_[c] * irls(smallness, c) * v[c];
  for (int axis = 0; axis < 3; ++axis) {
    const auto& diffs = differences_[std::size_t(axis)];
    for (std::size_t f = 0; f < diffs.size(); ++f) {
      const Difference& d = diffs[f];
      const double flow = factor * d.weight * irls(axis + 1, f) * (v[d.hi] - v[d.lo]) *
                          d.inverse_distance * d.inverse_distance;
      out[d.hi] += flow;
      out[d.lo] -= flow;
    }
  }
}

std::vector<double> ModelObjective::half_hessian_diagonal() const {
  std::vector<double> diag(cell_count());
  for (std::size_t c = 0; c < diag.size(); ++c) diag[c] = smallness_weight_[c] * irls(smallness, c);
  for (int axis = 0; axis < 3; ++axis) {
    const auto& diffs = differences_[std::size_t(axis)];
    for (std::size_t f = 0; f < diffs.size(); ++f) {
      const Difference& d = diffs[f];
      const double q = d.weight * irls(axis + 1, f) * d.inverse_distance * d.inverse_distance;
      diag[d.hi] += q;
      diag[d.lo] += q;
    }
  }
  return diag;
}

std::vector<double> sparse_norm_weights(std::span<const double> rows, double p, double epsilon) {
  std::vector<double> r(rows.size());
  const double power = 0.5 * p - 1, inverse_eps2 = 1 / (epsilon * epsilon);
  for (std::size_t f = 0; f < rows.size(); ++f)
    r[f] = std::pow(1 + rows[f] * rows[f] * inverse_eps2, power);
  return r;
}

}  // namespace orvanta::inversion
