#include "cgls.h"

namespace orvanta::batch {
namespace {

double to_single(double v) { return static_cast<double>(static_cast<float>(v)); }

// c = a v over `rows` rows of `cols` columns; each product is formed in double and added to a
// single-precision partial sum.
void product(const std::vector<double>& a, std::size_t rows, std::size_t cols,
             const std::vector<double>& v, std::vector<double>& c) {
  for (std::size_t i = 0; i < rows; ++i) {
    const double* row = &a[i * cols];
    float sum = 0;
    for (std::size_t j = 0; j < cols; ++j) sum = static_cast<float>(sum + row[j] * v[j]);
    c[i] = sum;
  }
}

double sum_of_squares(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return sum;
}

double sum_of_squares_single(const std::vector<double>& v) {
  float sum = 0;
  for (double x : v) sum = static_cast<float>(sum + x * x);
  return sum;
}

}  // namespace

void DenseSystem::set_transpose() {
  at.resize(a.size());
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) at[j * rows + i] = a[i * cols + j];
}

CglsOutcome cgls(const DenseSystem& system, std::span<const double> b, std::vector<double>& x,
                 int iterations, const Progress& progress) {
  const std::size_t nt = system.rows, np = system.cols;
  std::vector<double> s(nt), r(np), qe(nt), computed(nt);
  product(system.a, nt, np, x, computed);
  for (std::size_t i = 0; i < nt; ++i) s[i] = b[i] - computed[i];
  product(system.at, np, nt, s, r);
  std::vector<double> pe = r;
  product(system.a, nt, np, pe, qe);

  CglsOutcome outcome;
  for (int it = 1; it <= iterations; ++it) {
    const double rho = sum_of_squares(r);
    const double kappa = sum_of_squares_single(qe);
    // A vanishing gradient or step means the model already fits exactly: stop there.
    if (rho == 0.0 || kappa == 0.0) break;
    const double alpha = rho / kappa;
    for (std::size_t p = 0; p < np; ++p) x[p] = to_single(x[p]) + alpha * pe[p];
    for (std::size_t i = 0; i < nt; ++i) s[i] = to_single(s[i]) - alpha * qe[i];
    product(system.at, np, nt, s, r);
    const double beta = sum_of_squares(r) / rho;
    for (std::size_t p = 0; p < np; ++p) pe[p] = to_single(pe[p]) * beta + r[p];
    product(system.a, nt, np, pe, qe);
    product(system.a, nt, np, x, computed);
    double error = 0;
    for (std::size_t i = 0; i < nt; ++i) error += (computed[i] - b[i]) * (computed[i] - b[i]);
    outcome.iterations = it;
    progress(it, error);
  }
  product(system.a, nt, np, x, computed);
  outcome.computed = std::move(computed);
  return outcome;
}

}  // namespace orvanta::batch
