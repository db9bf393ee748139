// The phases of the desktop program's inversion on contiguous row-major storage: sensitivity
// matrix, regularised normal equations, relaxation sweeps and forward field. invierte chains
// them; the benchmark times them one by one.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "cube_grid.h"
#include "tmatrix.h"

namespace orvanta::gui {

// Row-major matrix in one block. It starts uninitialised: each phase writes every element it
// later reads, and a large matrix is not worth a serial zero fill.
struct DenseMatrix {
  std::size_t rows = 0, cols = 0;
  std::unique_ptr<double[]> values;

  DenseMatrix(std::size_t r, std::size_t c)
      : rows(r), cols(c), values(std::make_unique_for_overwrite<double[]>(r * c)) {}
  double* row(std::size_t i) { return values.get() + i * cols; }
  const double* row(std::size_t i) const { return values.get() + i * cols; }
};

// G[s][c]: attraction in mGal at station s (column 0 x, column 1 y of the first g.rows rows of
// d, at depth zs) of cube c of unit density, on all cores.
void fill_sensitivity_matrix(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                             DenseMatrix& g);

// A = G^T G + R with R = lambda on the diagonal and -lambda just below it. R is added as it
// stands, not as R^T R, so A is not symmetric.
void form_system_matrix(const DenseMatrix& g, double lambda, DenseMatrix& a);

// b = G^T obs.
void form_right_hand_side(const DenseMatrix& g, std::span<const double> obs, std::span<double> b);

// Half the sum of the smallest and the largest of 0 and the observed values: half the
// largest value when all are positive, half the smallest when all are negative.
float start_density(std::span<const double> obs);

// Over-relaxation factor 2 / (1 + sqrt(1 - (3.141592 / niter)^2)); not a number below 4.
float relaxation_factor(int niter);

// One Gauss-Seidel sweep over A x = b with over-relaxation omega, updating x in place. The row
// sums are rounded to single precision after every term, which fixes the results of the
// desktop program to the last bit, and forbids reordering the sum.
void relaxation_sweep(const DenseMatrix& a, std::span<const double> b, std::span<double> x,
                      float omega);

// sqrt(sum (A x - b)^2) / nc, the sum rounded to single precision after every term; A x is
// left in ax.
float normal_residual_error(const DenseMatrix& a, std::span<const double> b,
                            std::span<const double> x, std::span<double> ax);

// field = G x: the attraction of the model at every station.
void forward_field(const DenseMatrix& g, std::span<const double> x, std::span<double> field);

}  // namespace orvanta::gui
