#include "near_duplicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using orvanta::contour::merge_near_duplicates;
using orvanta::contour::ValuedPoint;

constexpr double kEps2 = 1e-9;
const double kReach = std::sqrt(kEps2);

void sort_by_x(std::vector<ValuedPoint>& p) {
  std::stable_sort(p.begin(), p.end(),
                   [](const ValuedPoint& a, const ValuedPoint& b) { return a.x < b.x; });
}

// The merging rule with every pair tested: each point not merged yet, in list order, takes in
// every later one within reach.
std::vector<ValuedPoint> merge_by_every_pair(const std::vector<ValuedPoint>& p, bool keep_first,
                                             bool average) {
  std::vector<bool> merged(p.size(), false);
  std::vector<ValuedPoint> kept;
  for (std::size_t u = 0; u < p.size(); ++u) {
    if (merged[u]) continue;
    ValuedPoint q = p[u];
    double sum = q.value;
    int count = 1;
    for (std::size_t w = u + 1; w < p.size(); ++w) {
      const double ex = p[w].x - q.x, ey = p[w].y - q.y;
      if (merged[w] || !(ey * ey + ex * ex < kEps2)) continue;
      merged[w] = true;
      if (!keep_first && average) sum += p[w].value, ++count;
    }
    if (average && count > 1) q.value = sum / count;
    kept.push_back(q);
  }
  return kept;
}

void expect_same_points(const std::vector<ValuedPoint>& got, const std::vector<ValuedPoint>& want,
                        const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].x, want[i].x) << what << " point " << i;
    ASSERT_EQ(got[i].y, want[i].y) << what << " point " << i;
    // Groups of three or more may sum their values in another order.
    ASSERT_NEAR(got[i].value, want[i].value, 1e-12) << what << " point " << i;
  }
}

// Clusters of up to five points spread over about two reaches, so that chains form (a point
// within reach of a merged neighbour but not of the group's first point), points placed on
// and just beside bin edges, and a dense line at one x across many bin rows.
std::vector<ValuedPoint> awkward_points() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> centre(-0.5, 0.5), offset(-kReach, kReach), value(0, 1);
  std::uniform_int_distribution<int> size(1, 5);
  std::vector<ValuedPoint> p;
  for (int c = 0; c < 400; ++c) {
    const double x = centre(rng), y = centre(rng);
    for (int k = size(rng); k > 0; --k) p.push_back({x + offset(rng), y + offset(rng), value(rng)});
  }
  const double width = 2 * kReach;
  for (int k = -3; k <= 3; ++k) {
    const double edge = k * width;
    p.push_back({edge, 0.25, value(rng)});
    p.push_back({std::nextafter(edge, -1.0), 0.25 + 0.5 * kReach, value(rng)});
    p.push_back({edge - 0.7 * kReach, std::nextafter(edge, 1.0), value(rng)});
    p.push_back({0.3, edge - 0.2 * kReach, value(rng)});
  }
  for (int k = 0; k < 300; ++k) p.push_back({0.125, -0.4 + 0.6 * kReach * k, value(rng)});
  sort_by_x(p);
  return p;
}

TEST(NearDuplicates, MergeAsEveryPairWouldUnderEachPolicy) {
  const auto points = awkward_points();
  struct Policy {
    bool keep_first, average;
  };
  for (const Policy k : {Policy{false, true}, Policy{true, true}, Policy{true, false}}) {
    const auto got = merge_near_duplicates(points, kEps2, k.keep_first, k.average);
    EXPECT_LT(got.size(), points.size());
    expect_same_points(got, merge_by_every_pair(points, k.keep_first, k.average),
                       k.keep_first ? "keep first" : "average");
  }
}

TEST(NearDuplicates, PointsThatAreNotNumbersStayAndNothingMergesWithoutAReach) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ValuedPoint> points = {{0.1, 0.2, 1}, {0.1, 0.2, 3}, {0.2, nan, 5},
                                           {0.2, nan, 7}, {nan, 0.2, 9}, {nan, 0.2, 11}};
  const auto got = merge_near_duplicates(points, kEps2, false, true);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].value, 2);
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].value, points[i + 1].value);

  for (double eps2 : {0.0, -1.0, nan})
    EXPECT_EQ(merge_near_duplicates(points, eps2, false, true).size(), 6u);
}

}  // namespace
