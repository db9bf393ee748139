// The desktop program's relaxation through the residual: the over-relaxed Gauss-Seidel sweeps
// of relaxation.h over A x = b, A = G^T G + R, b = G^T obs, without ever forming A. The sweeps
// keep the model's field u = G x up to date as each density changes, so that row c of G^T G x
// is G_:c . u; R (lambda on the diagonal, -lambda just below it) adds lambda (x_c - x_{c-1}).
// A sweep thus costs stations x cubes instead of cubes^2, and nothing of cubes x cubes is
// stored. Sums run in double in an order of their own, so results equal the matrix path's to
// rounding, not to the bit.
//
// G is far larger than the caches, so reading it costs more than the arithmetic: each sweep
// reads it once and measures the error of the model it starts from on the way, which is the
// error of the sweep before.
//
// Units: G in mGal per kg/m^3, densities in kg/m^3, data in mGal.
#pragma once

#include <span>
#include <vector>

#include "inversion/iteration.h"
#include "inversion/sensitivity_columns.h"

namespace orvanta::inversion {

class ResidualRelaxation {
 public:
  // Sweeps the model in x, which must outlive this object. One pass over G forms b, the
  // diagonal of A and the field of the start model.
  ResidualRelaxation(const SensitivityColumns& g, std::span<const double> obs, double lambda,
                     std::span<double> x);

  // One sweep with over-relaxation omega: x_c += omega (b_c - (A x)_c) / A_cc, cube by cube.
  // Returns the error of the model as it was before the sweep.
  double sweep(float omega);

  // The error of the model as it is, sqrt(sum (A x - b)^2) / nc with A x = G^T u + R x: a pass
  // over G of its own.
  double error() const;

 private:
  // Between two cubes of a sweep: the cube before's density after and before its update, and
  // the squared residuals of the model before the sweep so far.
  struct SweepState {
    double left = 0, left_before = 0, squares = 0;
  };

  // Updates cube c from G_:c . u and G_:c . u_before; returns the step.
  double update(std::size_t c, double gu, double gu_before, float omega, SweepState& state);

  const SensitivityColumns& g_;
  double lambda_;
  std::span<double> x_;
  std::vector<double> b_, diagonal_, field_, field_before_;
};

// Sweeps from the model in x with the factor of `niter` under the stopping rules of
// relaxation.h's sweep_until_error_rises; each sweep's error is that of the model it leaves.
// Every sweep but the last is measured during the next one, which a stop then undoes: x is
// left as the last reported sweep made it.
SolveOutcome relax_through_residual(const SensitivityColumns& g, std::span<const double> obs,
                                    double lambda, std::span<double> x, int niter,
                                    const Observer& observer);

}  // namespace orvanta::inversion
