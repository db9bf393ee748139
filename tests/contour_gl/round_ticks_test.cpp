#include "round_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace cv = orvanta::contour;

namespace {

std::vector<std::string> texts(const std::vector<cv::Tick>& ticks) {
  std::vector<std::string> t;
  for (const cv::Tick& k : ticks) t.push_back(k.text);
  return t;
}

TEST(RoundTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double lo, hi;
    int most;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, 110, 6, {"0", "20", "40", "60", "80", "100"}},
      {-137.4, 262.9, 5, {"-100", "0", "100", "200"}},
      {0.013, 0.071, 4, {"0.02", "0.04", "0.06"}},
      {0.1, 0.7, 7, {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},  // 0.7 / 0.1 kept
      {-0.5, 0.5, 3, {"-0.5", "0.0", "0.5"}},                            // no "-0.0"
      {2650, 2700, 6, {"2650", "2660", "2670", "2680", "2690", "2700"}},
      {-3e-5, 4e-5, 4, {"-0.00002", "0.00000", "0.00002", "0.00004"}},
      {12.5, 12.5, 5, {"12.5"}},  // no width: the one value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << ", at most " << c.most);
    const auto ticks = cv::round_ticks(c.lo, c.hi, c.most);
    EXPECT_EQ(texts(ticks), c.expected);
    for (const cv::Tick& t : ticks) {
      EXPECT_GE(t.value, c.lo - 1e-12);
      EXPECT_LE(t.value, c.hi + 1e-12);
    }
  }
  EXPECT_TRUE(cv::round_ticks(std::numeric_limits<double>::quiet_NaN(), 1, 5).empty());
}

// Labels of 7 pixels a character: a wide bar takes more of them than a narrow one, and in both
// the distance between neighbours leaves the gap free.
TEST(RoundTicks, FittingTicksNeverTouch) {
  const auto width = [](const std::string& s) { return 7.0 * double(s.size()); };
  for (const double bar : {60.0, 200.0, 410.0}) {
    for (const auto& [lo, hi] : {std::pair{-812.3, 447.9}, {0.0, 110.0}, {2600.0, 2800.0}}) {
      const auto ticks = cv::fitting_ticks(lo, hi, bar, width);
      SCOPED_TRACE(testing::Message() << bar << " px, " << lo << " .. " << hi);
      ASSERT_GE(ticks.size(), 1u);
      ASSERT_LE(ticks.size(), 8u);
      for (std::size_t k = 1; k < ticks.size(); ++k) {
        const double apart = (ticks[k].value - ticks[k - 1].value) / (hi - lo) * bar;
        EXPECT_GE(apart, width(ticks[k].text) + 8);
      }
    }
  }
  EXPECT_GT(cv::fitting_ticks(0, 110, 410, width).size(),
            cv::fitting_ticks(0, 110, 120, width).size());
  EXPECT_EQ(texts(cv::fitting_ticks(-812.3, 447.9, 20, width)), std::vector<std::string>{"-500"});
}

}  // namespace
