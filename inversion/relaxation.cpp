/*
 * Forms the normal equations as a dense square matrix through CBLAS and relaxes them in place.
 * form_system_matrix and form_right_hand_side supply the a and b that relax works on, and
 * forward_field turns the resulting x into station values. relax joins relaxation_sweep and
 * normal_residual_error into one callback for sweep_until_error_rises, which decides when to stop.
 */
#include "inversion/relaxation.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta::inversion {
namespace {

int blas_int(std::size_t n) { return static_cast<int>(n); }

// Copies the upper triangle of a square matrix onto the lower one, in tiles so that the
// column-wise reads stay within the cache.
void mirror_upper_triangle(DenseMatrix<double>& a) {
  constexpr std::size_t kTile = 64;
  const std::size_t n = a.rows();
  // Only entries with j < i are written, so the diagonal is kept. With n = 100 the tiles start at
  // (0, 0), (64, 0) and (64, 64).
  for (std::size_t i0 = 0; i0 < n; i0 += kTile)
    for (std::size_t j0 = 0; j0 <= i0; j0 += kTile)
      for (std::size_t i = i0; i < std::min(i0 + kTile, n); ++i) {
        double* lower = a.row(i);
        for (std::size_t j = j0; j < std::min(j0 + kTile, i); ++j) lower[j] = a.row(j)[i];
      }
}

}  // namespace

void form_system_matrix(const DenseMatrix<double>& g, double lambda, DenseMatrix<double>& a) {
  const std::size_t nc = g.cols();
  // dsyrk fills the upper triangle only, and the factor 0.0 discards what a held before.
  cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, blas_int(nc), blas_int(g.rows()), 1.0,
              g.data(), blas_int(nc), 0.0, a.data(), blas_int(nc));
  mirror_upper_triangle(a);
  // R goes in after the mirroring, which would overwrite the entries just below the diagonal.
  for (std::size_t c = 0; c < nc; ++c) {
    a(c, c) += lambda;
    if (c > 0) a(c, c - 1) -= lambda;
  }
}

void form_right_hand_side(const DenseMatrix<double>& g, std::span<const double> obs,
                          std::span<double> b) {
  cblas_dgemv(CblasRowMajor, CblasTrans, blas_int(g.rows()), blas_int(g.cols()), 1.0, g.data(),
              blas_int(g.cols()), obs.data(), 1, 0.0, b.data(), 1);
}

float start_density(std::span<const double> obs) {
  float lo = 0, hi = 0;
  for (double v : obs) {
    if (v < lo) lo = static_cast<float>(v);
    if (v > hi) hi = static_cast<float>(v);
  }
  return static_cast<float>((lo + hi) * 0.5);
}

float relaxation_factor(int niter) {
  // With niter = 4, q is about 0.785 and the factor about 1.235; it falls towards 1 as niter
  // grows.
  const double q = 3.141592 / niter;
  return static_cast<float>(2.0 / (1.0 + std::sqrt(1.0 - q * q)));
}

void relaxation_sweep(const DenseMatrix<double>& a, std::span<const double> b, std::span<double> x,
                      float omega) {
  const std::size_t nc = a.rows();
  double* xs = x.data();
  for (std::size_t i = 0; i < nc; ++i) {
    const double* ai = a.row(i);
    float t = 0;
    // Columns before i already hold this sweep's densities. Column i is included, so r is the
    // row's full residual and the update below is a correction to x.
    for (std::size_t j = 0; j < nc; ++j) t = static_cast<float>(t + ai[j] * xs[j]);
    const float r = static_cast<float>(b[i] - t);
    xs[i] = static_cast<float>(xs[i]) + (r / ai[i]) * omega;
  }
}

float normal_residual_error(const DenseMatrix<double>& a, std::span<const double> b,
                            std::span<const double> x, std::span<double> ax) {
  const std::size_t nc = a.rows();
  cblas_dgemv(CblasRowMajor, CblasNoTrans, blas_int(nc), blas_int(nc), 1.0, a.data(), blas_int(nc),
              x.data(), 1, 0.0, ax.data(), 1);
  float e = 0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double diff = ax[i] - b[i];
    e = static_cast<float>(e + diff * diff);
  }
  // The root of the sum is divided by nc itself: residuals 3, 4, 0, 0 give 5 / 4 = 1.25.
  return static_cast<float>(std::sqrt(double(e)) / double(nc));
}

SolveOutcome sweep_until_error_rises(int niter, const std::function<double()>& sweep,
                                     const Observer& observer) {
  SolveOutcome outcome;
  double previous = 0;
  for (int it = 1; it <= niter; ++it) {
    const double error = sweep();
    outcome.iterations = it;
    // The observer runs before the error test, so it also sees the sweep that raised the error.
    if (observer && !observer({.iteration = it, .error = error})) {
      outcome.rule = StopRule::cancelled;
      return outcome;
    }
    // An equal error stops too: 5, 3, 3 ends at sweep 3. A NaN error compares false and lets the
    // sweeps go on.
    if (it > 1 && error >= previous) {
      outcome.rule = StopRule::error_rose;
      return outcome;
    }
    previous = error;
  }
  outcome.rule = StopRule::iteration_limit;
  return outcome;
}

SolveOutcome relax(const DenseMatrix<double>& a, std::span<const double> b, std::span<double> x,
                   int niter, const Observer& observer) {
  const float omega = relaxation_factor(niter);
  std::vector<double> ax(a.rows());
  return sweep_until_error_rises(
      niter,
      [&] {
        relaxation_sweep(a, b, x, omega);
        return double(normal_residual_error(a, b, x, ax));
      },
      observer);
}

void forward_field(const DenseMatrix<double>& g, std::span<const double> x,
                   std::span<double> field) {
  cblas_dgemv(CblasRowMajor, CblasNoTrans, blas_int(g.rows()), blas_int(g.cols()), 1.0, g.data(),
              blas_int(g.cols()), x.data(), 1, 0.0, field.data(), 1);
}

}  // namespace orvanta::inversion
