#include "inversion/cgls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using orvanta::inversion::cgls;
using orvanta::inversion::CglsSystem;
using orvanta::inversion::DenseMatrix;
using orvanta::inversion::IterationReport;
using orvanta::inversion::single_precision_product;
using orvanta::inversion::StopRule;

CglsSystem system_of(std::size_t rows, std::size_t cols, std::vector<double> a) {
  DenseMatrix<double> m(rows, cols);
  std::copy(a.begin(), a.end(), m.data());
  return CglsSystem(std::move(m));
}

// One unknown reaches an exact fit in one step; the next step would divide by zero.
TEST(Cgls, ExactFitEndsIterationsEarly) {
  const CglsSystem s = system_of(1, 1, {2.0});
  const std::vector<double> b{3.0};
  std::vector<double> x{0.0}, computed(1);
  int calls = 0;
  const auto outcome = cgls(s, b, x, 40, [&](const IterationReport&) { return ++calls > 0; });
  EXPECT_EQ(outcome.iterations, 1);
  EXPECT_EQ(outcome.rule, StopRule::exact_fit);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(x[0], 1.5);
  single_precision_product(s.a, x, computed);
  EXPECT_DOUBLE_EQ(computed[0], 3.0);
}

// An overdetermined 3 x 2 system: two steps reach the least-squares solution, which solves
// the normal equations [[3, 3], [3, 5]] x = [6, 9], x = (0.5, 1.5).
TEST(Cgls, ReachesLeastSquaresSolution) {
  const CglsSystem s = system_of(3, 2, {1, 0, 1, 1, 1, 2});
  const std::vector<double> b{1, 1, 4};
  std::vector<double> x{10.0, -10.0};
  std::vector<double> errors;
  const auto outcome = cgls(s, b, x, 2, [&](const IterationReport& r) {
    errors.push_back(r.error);
    return true;
  });
  EXPECT_EQ(outcome.rule, StopRule::iteration_limit);
  EXPECT_NEAR(x[0], 0.5, 1e-5);
  EXPECT_NEAR(x[1], 1.5, 1e-5);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NEAR(errors[1], 1.5, 1e-4);  // residual (0.5, -1, 0.5) at the solution
}

// An observer that answers false stops the run after the iteration it was told of.
TEST(Cgls, ObserverCancelsAfterItsIteration) {
  const CglsSystem s = system_of(3, 2, {1, 0, 1, 1, 1, 2});
  const std::vector<double> b{1, 1, 4};
  std::vector<double> x{10.0, -10.0};
  const auto outcome = cgls(s, b, x, 40, [](const IterationReport& r) { return r.iteration < 1; });
  EXPECT_EQ(outcome.rule, StopRule::cancelled);
  EXPECT_EQ(outcome.iterations, 1);
  EXPECT_NE(x[0], 10.0);
}

}  // namespace
