#include "inversion/cgls.h"

#include <vector>

namespace orvanta::inversion {
namespace {

double to_single(double v) { return static_cast<double>(static_cast<float>(v)); }

DenseMatrix<double> transposed(const DenseMatrix<double>& a) {
  DenseMatrix<double> at(a.cols(), a.rows());
  for (std::size_t i = 0; i < a.rows(); ++i)
    for (std::size_t j = 0; j < a.cols(); ++j) at(j, i) = a(i, j);
  return at;
}

double sum_of_squares(std::span<const double> v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return sum;
}

double sum_of_squares_single(std::span<const double> v) {
  float sum = 0;
  for (double x : v) sum = static_cast<float>(sum + x * x);
  return sum;
}

}  // namespace

CglsSystem::CglsSystem(DenseMatrix<double> matrix) : a(std::move(matrix)), at(transposed(a)) {}

void single_precision_product(const DenseMatrix<double>& a, std::span<const double> v,
                              std::span<double> out) {
  for (std::size_t i = 0; i < a.rows(); ++i) {
    const double* row = a.row(i);
    float sum = 0;
    for (std::size_t j = 0; j < a.cols(); ++j) sum = static_cast<float>(sum + row[j] * v[j]);
    out[i] = sum;
  }
}

SolveOutcome cgls(const CglsSystem& system, std::span<const double> b, std::span<double> x,
                  int max_iterations, const Observer& observer) {
  const std::size_t nt = system.a.rows(), np = system.a.cols();
  std::vector<double> s(nt), r(np), qe(nt), computed(nt);
  single_precision_product(system.a, x, computed);
  for (std::size_t i = 0; i < nt; ++i) s[i] = b[i] - computed[i];
  single_precision_product(system.at, s, r);
  std::vector<double> pe = r;
  single_precision_product(system.a, pe, qe);

  SolveOutcome outcome;
  for (int it = 1; it <= max_iterations; ++it) {
    const double rho = sum_of_squares(r);
    const double kappa = sum_of_squares_single(qe);
    if (rho == 0.0 || kappa == 0.0) {
      outcome.rule = StopRule::exact_fit;
      return outcome;
    }
    const double alpha = rho / kappa;
    for (std::size_t p = 0; p < np; ++p) x[p] = to_single(x[p]) + alpha * pe[p];
    for (std::size_t i = 0; i < nt; ++i) s[i] = to_single(s[i]) - alpha * qe[i];
    single_precision_product(system.at, s, r);
    const double beta = sum_of_squares(r) / rho;
    for (std::size_t p = 0; p < np; ++p) pe[p] = to_single(pe[p]) * beta + r[p];
    single_precision_product(system.a, pe, qe);
    single_precision_product(system.a, x, computed);
    double error = 0;
    for (std::size_t i = 0; i < nt; ++i) error += (computed[i] - b[i]) * (computed[i] - b[i]);
    outcome.iterations = it;
    if (observer && !observer({.iteration = it, .error = error})) {
      outcome.rule = StopRule::cancelled;
      return outcome;
    }
  }
  outcome.rule = StopRule::iteration_limit;
  return outcome;
}

}  // namespace orvanta::inversion
