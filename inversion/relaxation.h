// The desktop program's relaxation on regularised normal equations formed as a matrix, phase
// by phase: the system matrix and right-hand side from the sensitivity matrix, over-relaxed
// Gauss-Seidel sweeps until the error stops falling, and the forward field. The sweeps and the
// error round their sums to single precision after every term, which fixes their results to
// the last bit and forbids reordering the sums. The program itself sweeps through the residual
// (residual_relaxation.h), which needs no cubes x cubes matrix; the matrix path stays as its
// reference and as the baseline of its benchmark. The start model, the relaxation factor and
// the stopping rules here are shared by both.
//
// Units: G in mGal per kg/m^3 (station rows, cube columns), densities in kg/m^3, data in mGal.
#pragma once

#include <functional>
#include <span>

#include "inversion/dense_matrix.h"
#include "inversion/iteration.h"

namespace orvanta::inversion {

// A = G^T G + R with R = lambda on the diagonal and -lambda just below it. R is added as it
// stands, not as R^T R, so A is not symmetric.
void form_system_matrix(const DenseMatrix<double>& g, double lambda, DenseMatrix<double>& a);

// b = G^T obs.
void form_right_hand_side(const DenseMatrix<double>& g, std::span<const double> obs,
                          std::span<double> b);

// Half the sum of the smallest and the largest of 0 and the observed values: half the
// largest value when all are positive, half the smallest when all are negative.
float start_density(std::span<const double> obs);

// Over-relaxation factor 2 / (1 + sqrt(1 - (3.141592 / niter)^2)): Young's (1954) optimal
// factor with 3.141592 / niter in place of the Jacobi iteration's spectral radius. Not a number
// below 4.
float relaxation_factor(int niter);

// One Gauss-Seidel sweep over A x = b with over-relaxation omega, updating x in place.
void relaxation_sweep(const DenseMatrix<double>& a, std::span<const double> b, std::span<double> x,
                      float omega);

// sqrt(sum (A x - b)^2) / nc; A x is left in ax.
float normal_residual_error(const DenseMatrix<double>& a, std::span<const double> b,
                            std::span<const double> x, std::span<double> ax);

// The stopping rules of the desktop relaxation around `sweep`, which runs one sweep and returns
// its error: each error goes to the observer as IterationReport::error. Stops with
// StopRule::error_rose at the first sweep after the first whose error is not below the one
// before (the model keeps that sweep's update), otherwise with StopRule::iteration_limit after
// niter sweeps.
SolveOutcome sweep_until_error_rises(int niter, const std::function<double()>& sweep,
                                     const Observer& observer);

// Sweeps A x = b from the model in x with the factor of `niter` under the stopping rules of
// sweep_until_error_rises; each sweep's error is its normal_residual_error.
SolveOutcome relax(const DenseMatrix<double>& a, std::span<const double> b, std::span<double> x,
                   int niter, const Observer& observer);

// field = G x: the attraction of the model at every station.
void forward_field(const DenseMatrix<double>& g, std::span<const double> x,
                   std::span<double> field);

}  // namespace orvanta::inversion
