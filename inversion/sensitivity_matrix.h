// The sensitivity matrix of a survey over a tensor mesh, and the two products an inversion
// needs from it. Row i holds the attraction in mGal at station i of each cell at 1 kg/m^3, with
// the scale G * 1e8 of prism/prism_kernel.h (G = 6.6742e-11 m^3 kg^-1 s^-2, lengths in km);
// gz is positive downward. G^T G is never formed: every solver works from G m and G^T r.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "inversion/compensated_sum.h"
#include "inversion/dense_matrix.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::inversion {

// Told how many stations' rows are done, out of how many.
using BuildProgress = std::function<void(std::size_t done, std::size_t total)>;

// Fills the matrix on `threads` threads (0: all cores), T float or double; float rows are
// rounded from double node differences.
template <typename T>
DenseMatrix<T> build_sensitivity(const model::Survey& survey, const model::TensorMesh& mesh,
                                 int threads, const BuildProgress& progress);

// out = G m, one double sum per row.
template <typename T>
void multiply(const DenseMatrix<T>& g, std::span<const double> m, std::span<double> out,
              int threads);

// acc += G^T r, compensated sums in row order whatever the number of threads.
template <typename T>
void accumulate_transposed(const DenseMatrix<T>& g, std::span<const double> r,
                           CompensatedVector& acc, int threads);

// out = G^T r, from accumulate_transposed.
template <typename T>
void multiply_transposed(const DenseMatrix<T>& g, std::span<const double> r, std::span<double> out,
                         int threads);

// acc[j] += sum over rows of (w_i G_ij)^2: the diagonal of G^T W^2 G.
template <typename T>
void accumulate_column_squares(const DenseMatrix<T>& g, std::span<const double> w,
                               CompensatedVector& acc, int threads);

}  // namespace orvanta::inversion
