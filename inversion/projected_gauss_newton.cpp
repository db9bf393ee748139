#include "inversion/projected_gauss_newton.h"

#include <algorithm>
#include <cmath>
#include <random>


namespace orvanta::inversion {
namespace {

double dot(std::span<const double> a, std::span<const double> b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

std::vector<double> random_unit_vector(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal;
  std::vector<double> v(n);
  for (double& x : v) x = normal(rng);
  const double norm = std::sqrt(dot(v, v));
  for (double& x : v) x /= norm;
  return v;
}

// Power iteration: the Rayleigh quotient of the last iterate.
template <typename Apply>
double largest_eigenvalue(std::size_t n, int iterations, std::uint32_t seed, Apply apply) {
  auto v = random_unit_vector(n, seed);
  std::vector<double> av(n);
  double lambda = 0;
  for (int it = 0; it < iterations; ++it) {
    apply(v, av);
    lambda = dot(v, av);
    const double norm = std::sqrt(dot(av, av));
    if (!(norm > 0)) return 0;
    for (std::size_t j = 0; j < n; ++j) v[j] = av[j] / norm;
  }
  return lambda;
}

}  // namespace

ProjectedGaussNewton::ProjectedGaussNewton(const Sensitivity& g, std::span<const double> observed,
                                           std::span<const double> sigma,
                                           std::vector<double> column_squares,
                                           const ModelObjective& objective, Bounds bounds)
    : g_(g),
      observed_(observed),
      inverse_variance_(sigma.size()),
      column_squares_(std::move(column_squares)),
      objective_(objective),
      bounds_(bounds) {
  for (std::size_t i = 0; i < sigma.size(); ++i) {
    const double inverse_sigma = 1.0 / sigma[i];
    inverse_variance_[i] = inverse_sigma * inverse_sigma;
  }
}

ModelState ProjectedGaussNewton::evaluate(std::vector<double> m) const {
  ModelState s;
  s.m = std::move(m);
  for (double& v : s.m) {
    v = std::clamp(v, bounds_.lower, bounds_.upper);
    s.at_bounds += (v == bounds_.lower || v == bounds_.upper) ? 1 : 0;
  }
  s.predicted.resize(g_.rows());
  g_.multiply(s.m, s.predicted);
  for (std::size_t i = 0; i < s.predicted.size(); ++i) {
    const double r = s.predicted[i] - observed_[i];
    s.phi_d += r * r * inverse_variance_[i];
  }
  s.phi_m = objective_.value(s.m);
  return s;
}

void ProjectedGaussNewton::refresh_model_objective(ModelState& state) const {
  state.phi_m = objective_.value(state.m);
}

void ProjectedGaussNewton::data_hessian_product(std::span<const double> v, std::span<double> out,
                                                   std::vector<double>& scratch) const {
  g_.multiply(v, scratch);
  for (std::size_t i = 0; i < scratch.size(); ++i) scratch[i] *= inverse_variance_[i];
  g_.multiply_transposed(scratch, out);
}

ModelState ProjectedGaussNewton::step(const ModelState& state, double beta,
                                         const ConjugateGradientLimits& limits) const {
  const std::size_t n = state.m.size();
  std::vector<double> scratch(g_.rows());
  for (std::size_t i = 0; i < scratch.size(); ++i)
    scratch[i] = (state.predicted[i] - observed_[i]) * inverse_variance_[i];
  std::vector<double> gradient(n);
  g_.multiply_transposed(scratch, gradient);
  objective_.add_half_gradient(state.m, beta, gradient);

  // Held cells: at a bound, with the descent direction pointing out of the box.
  std::vector<char> free(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double v = state.m[j];
    free[j] = !((v <= bounds_.lower && gradient[j] > 0) || (v >= bounds_.upper && gradient[j] < 0));
  }
  std::vector<double> diagonal = objective_.half_hessian_diagonal();
  for (std::size_t j = 0; j < n; ++j) {
    diagonal[j] = beta * diagonal[j] + column_squares_[j];
    if (!(diagonal[j] > 0)) diagonal[j] = 1;
  }

  // Preconditioned CG on the free cells, from a zero step.
  std::vector<double> x(n, 0.0), r(n), z(n), p(n), hp(n);
  for (std::size_t j = 0; j < n; ++j) r[j] = free[j] ? -gradient[j] : 0.0;
  for (std::size_t j = 0; j < n; ++j) z[j] = r[j] / diagonal[j];
  p = z;
  double rz = dot(r, z);
  const double rz0 = rz;
  for (int it = 0; it < limits.iterations && rz > limits.tolerance * limits.tolerance * rz0; ++it) {
    data_hessian_product(p, hp, scratch);
    objective_.add_half_hessian_product(p, beta, hp);
    for (std::size_t j = 0; j < n; ++j)
      if (!free[j]) hp[j] = 0;
    const double curvature = dot(p, hp);
    if (!(curvature > 0)) break;
    const double alpha = rz / curvature;
    for (std::size_t j = 0; j < n; ++j) {
      x[j] += alpha * p[j];
      r[j] -= alpha * hp[j];
      z[j] = r[j] / diagonal[j];
    }
    const double rz_next = dot(r, z);
    const double ratio = rz_next / rz;
    rz = rz_next;
    for (std::size_t j = 0; j < n; ++j) p[j] = z[j] + ratio * p[j];
  }

  // Projected backtracking: the first step length whose clipped model lowers phi.
  const double phi = state.phi_d + beta * state.phi_m;
  std::vector<double> trial(n);
  for (double length = 1; length > 1e-3; length *= 0.5) {
    for (std::size_t j = 0; j < n; ++j) trial[j] = state.m[j] + length * x[j];
    ModelState next = evaluate(trial);
    if (next.phi_d + beta * next.phi_m < phi) return next;
  }
  return state;
}

double ProjectedGaussNewton::largest_data_eigenvalue(int iterations, std::uint32_t seed) const {
  std::vector<double> scratch(g_.rows());
  return largest_eigenvalue(g_.cols(), iterations, seed,
                            [&](std::span<const double> v, std::span<double> out) {
                              data_hessian_product(v, out, scratch);
                            });
}

double ProjectedGaussNewton::largest_model_eigenvalue(int iterations, std::uint32_t seed) const {
  return largest_eigenvalue(g_.cols(), iterations, seed,
                            [&](std::span<const double> v, std::span<double> out) {
                              std::fill(out.begin(), out.end(), 0.0);
                              objective_.add_half_hessian_product(v, 1.0, out);
                            });
}

}  // namespace orvanta::inversion
