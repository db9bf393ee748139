#include "inversion/residual_relaxation.h"

#include <algorithm>
#include <cmath>

#include "inversion/relaxation.h"

namespace orvanta::inversion {
namespace {

struct Dots {
  double a = 0, b = 0;
};

// column . a and column . b, reading the column once.
Dots dots(const double* column, const double* a, const double* b, std::size_t n) {
  double ca = 0, cb = 0;
#pragma omp simd reduction(+ : ca, cb)
  for (std::size_t s = 0; s < n; ++s) {
    ca += column[s] * a[s];
    cb += column[s] * b[s];
  }
  return {ca, cb};
}

double dot(const double* column, const double* a, std::size_t n) {
  double sum = 0;
#pragma omp simd reduction(+ : sum)
  for (std::size_t s = 0; s < n; ++s) sum += column[s] * a[s];
  return sum;
}

void add_scaled(double* u, double factor, const double* column, std::size_t n) {
#pragma omp simd
  for (std::size_t s = 0; s < n; ++s) u[s] += factor * column[s];
}

}  // namespace

ResidualRelaxation::ResidualRelaxation(const SensitivityColumns& g, std::span<const double> obs,
                                       double lambda, std::span<double> x)
    : g_(g),
      lambda_(lambda),
      x_(x),
      b_(g.cubes()),
      diagonal_(g.cubes()),
      field_(g.stations(), 0.0),
      field_before_(g.stations()) {
  const std::size_t nd = g_.stations();
  for (std::size_t c = 0; c < g_.cubes(); ++c) {
    const double* column = g_.column(c).data();
    const Dots d = dots(column, obs.data(), column, nd);
    b_[c] = d.a;
    diagonal_[c] = d.b + lambda_;
    add_scaled(field_.data(), x_[c], column, nd);
  }
}

double ResidualRelaxation::sweep(float omega) {
  const std::size_t nd = g_.stations();
  std::copy(field_.begin(), field_.end(), field_before_.begin());
  double* u = field_.data();
  const double* u_before = field_before_.data();
  double squares = 0;
  // The density of the cube before, updated and as the sweep found it; the first cube has none.
  double left = 0, left_before = 0;
  for (std::size_t c = 0; c < g_.cubes(); ++c) {
    const double* column = g_.column(c).data();
    const Dots d = dots(column, u, u_before, nd);
    const double density = x_[c];
    const double residual_before = d.b + lambda_ * density - lambda_ * left_before - b_[c];
    squares += residual_before * residual_before;

    const double ax = d.a + lambda_ * density - lambda_ * left;
    const double step = (b_[c] - ax) / diagonal_[c] * omega;
    x_[c] = density + step;
    add_scaled(u, step, column, nd);
    left = x_[c];
    left_before = density;
  }
  return std::sqrt(squares) / double(g_.cubes());
}

double ResidualRelaxation::error() const {
  const std::size_t nd = g_.stations();
  const double* u = field_.data();
  double squares = 0, left = 0;
  for (std::size_t c = 0; c < g_.cubes(); ++c) {
    const double gu = dot(g_.column(c).data(), u, nd);
    const double residual = gu + lambda_ * x_[c] - lambda_ * left - b_[c];
    squares += residual * residual;
    left = x_[c];
  }
  return std::sqrt(squares) / double(g_.cubes());
}

SolveOutcome relax_through_residual(const SensitivityColumns& g, std::span<const double> obs,
                                    double lambda, std::span<double> x, int niter,
                                    const Observer& observer) {
  if (niter < 1) return {};
  const float omega = relaxation_factor(niter);
  ResidualRelaxation relaxation(g, obs, lambda, x);
  relaxation.sweep(omega);
  int swept = 1;
  std::vector<double> reported(x.size());
  const SolveOutcome outcome = sweep_until_error_rises(
      niter,
      [&] {
        if (swept == niter) return relaxation.error();
        std::copy(x.begin(), x.end(), reported.begin());
        ++swept;
        return relaxation.sweep(omega);
      },
      observer);
  if (swept > outcome.iterations) std::copy(reported.begin(), reported.end(), x.begin());
  return outcome;
}

}  // namespace orvanta::inversion
