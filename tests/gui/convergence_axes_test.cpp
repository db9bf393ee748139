// The convergence plot's logarithmic axis: whole decades around both curves.
#include "gui/convergence_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvanta::gui {
namespace {

TEST(ConvergenceAxes, DecadesHoldBothSeries) {
  struct Case {
    std::vector<double> a, b;
    double lo, hi;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{120, 3.5, 1.02}, {0.4, 80}, 0.1, 1000},
      {{5}, {5}, 1, 10},          // one value: one decade
      {{10}, {}, 10, 100},        // a power of ten starts its decade
      {{0, -3, nan}, {}, 1, 10},  // nothing positive: the default axis
      {{2e-7, nan, 0}, {3e4}, 1e-7, 1e5},
  };
  for (const Case& c : cases) {
    const DecadeRange r = decade_range(c.a, c.b);
    EXPECT_DOUBLE_EQ(r.lo, c.lo);
    EXPECT_DOUBLE_EQ(r.hi, c.hi);
  }
}

TEST(ConvergenceAxes, PositionsOnTheAxes) {
  const DecadeRange r{0.1, 1000};
  EXPECT_DOUBLE_EQ(log_fraction(0.1, r), 0);
  EXPECT_DOUBLE_EQ(log_fraction(1, r), 0.25);
  EXPECT_DOUBLE_EQ(log_fraction(1000, r), 1);
  EXPECT_DOUBLE_EQ(log_fraction(1e6, r), 1);
  EXPECT_DOUBLE_EQ(log_fraction(0, r), 0);
  EXPECT_DOUBLE_EQ(log_fraction(std::nan(""), r), 0);
  EXPECT_DOUBLE_EQ(iteration_fraction(1, 5), 0);
  EXPECT_DOUBLE_EQ(iteration_fraction(3, 5), 0.5);
  EXPECT_DOUBLE_EQ(iteration_fraction(5, 5), 1);
  EXPECT_DOUBLE_EQ(iteration_fraction(1, 1), 0.5);
}

}  // namespace
}  // namespace orvanta::gui
