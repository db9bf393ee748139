#include "x_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using orvanta::contour::sort_by_x;
using orvanta::contour::ValuedPoint;

// Every sign, exponent and tie the radix digits can meet: negative and positive numbers of
// many magnitudes, both zeros, infinities, repeated x, and x that are not numbers. The value
// numbers the input, so that the order of ties shows.
TEST(XOrder, AscendingStableAndNotNumbersLast) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-40, 40), pick(0, 9);
  const double specials[] = {0.0, -0.0, inf, -inf, nan, 0.5, -0.5};
  std::vector<ValuedPoint> points;
  for (int i = 0; i < 5000; ++i) {
    const int kind = pick(rng);
    const double x = kind == 0   ? specials[std::size_t(i) % 7]
                     : kind == 1 ? std::ldexp(std::round(mantissa(rng) * 8), exponent(rng) / 10)
                                 : std::ldexp(mantissa(rng), exponent(rng));
    points.push_back({x, 0, double(i)});
  }

  auto expected = points;
  const auto numbers_end = std::stable_partition(
      expected.begin(), expected.end(), [](const ValuedPoint& p) { return !std::isnan(p.x); });
  std::stable_sort(expected.begin(), numbers_end,
                   [](const ValuedPoint& a, const ValuedPoint& b) { return a.x < b.x; });

  sort_by_x(points);
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    ASSERT_EQ(points[i].value, expected[i].value) << "position " << i;

  std::vector<ValuedPoint> none;
  sort_by_x(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
