// The conjugate-gradient method for least squares (CGLS) on a small dense system, with the
// single-precision roundings of the batch program: partial sums of the products and of the
// step denominator are kept in single precision, and the model, residual and direction are
// rounded to single precision before each update.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace orvanta::batch {

// A dense row-major matrix with its transpose kept beside it, so that both products walk
// contiguous rows.
struct DenseSystem {
  std::size_t rows = 0, cols = 0;
  std::vector<double> a;   // rows x cols
  std::vector<double> at;  // cols x rows

  void set_transpose();
};

// Called after every iteration with its number (from 1) and the squared misfit over all rows.
using Progress = std::function<void(int iteration, double error)>;

struct CglsOutcome {
  int iterations = 0;            // fewer than asked only after an exact fit
  std::vector<double> computed;  // a x of the final model, one value per row
};

// Minimises |a x - b|^2 from the model in x, which is updated in place.
CglsOutcome cgls(const DenseSystem& system, std::span<const double> b, std::vector<double>& x,
                 int iterations, const Progress& progress);

}  // namespace orvanta::batch
