#include "x_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using orvanta::contour::sort_by_x;
using orvanta::contour::ValuedPoint;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// n values of x from draw; the value numbers the input, so that the order of ties shows.
std::vector<ValuedPoint> numbered(int n, const std::function<double(std::mt19937&, int)>& draw) {
  std::mt19937 rng(5);
  std::vector<ValuedPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({draw(rng, i), 0, double(i)});
  return points;
}

// Negative and positive x of many magnitudes, repeated x (rounded mantissas) and both zeros.
double mixed(std::mt19937& rng, int i) {
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-40, 40), pick(0, 9);
  const int kind = pick(rng);
  if (kind == 0) return i % 2 ? 0.0 : -0.0;
  if (kind == 1) return std::ldexp(std::round(mantissa(rng) * 8), exponent(rng) / 10);
  return std::ldexp(mantissa(rng), exponent(rng));
}

// Every case the keys can meet: a plain spread, x that are not numbers among them, infinities
// (no finite range to place x on), a far outlier that crowds all other x onto a few keys, a
// range too narrow for its scale, and no points at all.
TEST(XOrder, AscendingStableAndNotNumbersLast) {
  struct Case {
    const char* name;
    int n;
    std::function<double(std::mt19937&, int)> draw;
  };
  const Case cases[] = {
      {"mixed", 5000, mixed},
      {"not numbers", 5000,
       [](std::mt19937& rng, int i) { return i % 7 == 3 ? kNaN : mixed(rng, i); }},
      {"infinities", 3000,
       [](std::mt19937& rng, int i) {
         return i % 11 == 0 ? (i % 2 ? kInf : -kInf) : mixed(rng, i);
       }},
      {"far outlier", 3000,
       [](std::mt19937& rng, int i) { return i == 1234 ? 1e300 : std::floor(mixed(rng, i) * 50); }},
      {"narrow range", 2000,
       [](std::mt19937&, int i) { return std::ldexp(double(i % 13), -1074); }},
      {"empty", 0, mixed},
  };
  for (const Case& k : cases) {
    auto points = numbered(k.n, k.draw);
    auto expected = points;
    const auto numbers_end = std::stable_partition(
        expected.begin(), expected.end(), [](const ValuedPoint& p) { return !std::isnan(p.x); });
    std::stable_sort(expected.begin(), numbers_end,
                     [](const ValuedPoint& a, const ValuedPoint& b) { return a.x < b.x; });

    sort_by_x(points);
    ASSERT_EQ(points.size(), expected.size()) << k.name;
    for (std::size_t i = 0; i < points.size(); ++i)
      ASSERT_EQ(points[i].value, expected[i].value) << k.name << ", position " << i;
  }
}

}  // namespace
