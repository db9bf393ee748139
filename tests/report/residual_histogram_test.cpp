// The histogram of normalised residuals and the unit normal drawn over it: a sample drawn from
// the unit normal must fill the bins as the curve says, whatever the number of stations.
#include "report/residual_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace orvanta::report {
namespace {

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

TEST(ResidualHistogram, UnitNormalSampleFillsTheBinsAsTheCurveSays) {
  for (int n : {300, 20000}) {
    std::mt19937 rng(11);
    std::normal_distribution<double> unit(0, 1);
    std::vector<double> r(static_cast<std::size_t>(n));
    for (double& v : r) v = unit(rng);
    const Histogram h = residual_histogram(r);
    EXPECT_EQ(h.total, n);
    EXPECT_NEAR(h.normal_count(0), n * h.width / std::sqrt(2 * std::numbers::pi), 1e-9 * n);
    double chi2 = 0;
    int bins = 0;
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
      const double a = h.lo + double(i) * h.width, b = a + h.width;
      const double expected = n * (normal_cdf(b) - normal_cdf(a));
      // The curve at the bin's middle is the bin's expected count, within the midpoint rule's
      // error n w^3 / 24 max|phi''|, and phi'' is largest at 0: 1 / sqrt(2 pi).
      const double midpoint_error = n * std::pow(h.width, 3) / 24 / std::sqrt(2 * std::numbers::pi);
      EXPECT_NEAR(h.normal_count((a + b) / 2), expected, midpoint_error + 1e-9 * n) << a;
      if (expected >= 5) {
        chi2 += (h.counts[i] - expected) * (h.counts[i] - expected) / expected;
        ++bins;
      }
    }
    // Pearson's statistic stays near its degrees of freedom for a true unit normal sample.
    EXPECT_LT(chi2, bins + 5 * std::sqrt(2.0 * bins)) << n;
    EXPECT_NEAR(h.mean, 0, 5 / std::sqrt(n));
    EXPECT_NEAR(h.deviation, 1, 5 / std::sqrt(2.0 * n));
  }
}

TEST(ResidualHistogram, BinsFollowTheRangeAndCountEveryValueOnce) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> r = {-12, -0.5, 0, 0.49, 0.5, 5.2, nan, 1.0};
  const Histogram h = residual_histogram(r);
  EXPECT_EQ(h.total, 7);  // NaN left out
  EXPECT_EQ(h.lo, -8);    // the largest |r| beyond 8 is cut at 8
  EXPECT_NEAR(h.hi(), 8, 1e-12);
  EXPECT_EQ(h.below, 1);
  EXPECT_EQ(h.above, 0);
  int inside = 0;
  for (int c : h.counts) inside += c;
  EXPECT_EQ(inside + h.below + h.above, h.total);
  // Seven values get bins 1 wide, from -8: a value on an edge belongs to the bin above it.
  ASSERT_EQ(h.width, 1.0);
  EXPECT_EQ(h.counts[7], 1);   // [-1, 0): -0.5
  EXPECT_EQ(h.counts[8], 3);   // [0, 1): 0, 0.49, 0.5
  EXPECT_EQ(h.counts[9], 1);   // [1, 2): 1.0
  EXPECT_EQ(h.counts[13], 1);  // [5, 6): 5.2

  const Histogram small = residual_histogram(std::vector<double>{0.3, -5.2});
  EXPECT_EQ(small.lo, -6);  // the range grows to hold the largest |r|
  EXPECT_EQ(small.below + small.above, 0);
  // A few stations far off are counted beyond the range, not allowed to squeeze it.
  std::vector<double> mostly_small(300, 0.7);
  mostly_small.push_back(7.5), mostly_small.push_back(-6.1);
  const Histogram wide = residual_histogram(mostly_small);
  EXPECT_EQ(wide.lo, -4);
  EXPECT_EQ(wide.below + wide.above, 2);

  const Histogram none = residual_histogram(std::vector<double>{});
  EXPECT_EQ(none.total, 0);
  EXPECT_EQ(none.lo, -4);
  EXPECT_EQ(none.normal_count(0), 0);
}

TEST(ResidualHistogram, BinWidthShrinksWithMoreStationsInRoundSteps) {
  double previous = 10;
  for (int n : {20, 150, 1000, 10000, 100000}) {
    const Histogram h = residual_histogram(std::vector<double>(std::size_t(n), 0.1));
    EXPECT_LE(h.width, previous) << n;
    EXPECT_TRUE(h.width == 0.1 || h.width == 0.2 || h.width == 0.25 || h.width == 0.5 ||
                h.width == 1.0)
        << h.width;
    EXPECT_NEAR(std::round((h.hi() - h.lo) / h.width), (h.hi() - h.lo) / h.width, 1e-9);
    previous = h.width;
  }
}

}  // namespace
}  // namespace orvanta::report
