// The conjugate-gradient method for least squares (CGLS; Hestenes and Stiefel 1952, applied to
// the normal equations without forming them) on a small dense system, with the
// single-precision roundings of the batch program: partial sums of the products and of the
// step denominator are kept in single precision, and the model, residual and direction are
// rounded to single precision before each update.
#pragma once

#include <span>

#include "inversion/dense_matrix.h"
#include "inversion/iteration.h"

namespace orvanta::inversion {

// The matrix and its transpose side by side, so that both products walk contiguous rows.
struct CglsSystem {
  DenseMatrix<double> a, at;
  explicit CglsSystem(DenseMatrix<double> matrix);
};

// out = a v, each product formed in double and added to a single-precision partial sum.
void single_precision_product(const DenseMatrix<double>& a, std::span<const double> v,
                              std::span<double> out);

// Minimises |a x - b|^2 from the model in x, which is updated in place. Reports every
// iteration with IterationReport::error the squared misfit over all rows of the final model of
// that iteration. Stops with StopRule::exact_fit when the gradient or the step vanishes (no
// further step is defined), otherwise after max_iterations; an empty observer hears nothing.
SolveOutcome cgls(const CglsSystem& system, std::span<const double> b, std::span<double> x,
                  int max_iterations, const Observer& observer);

}  // namespace orvanta::inversion
