// Maps at one scale in x and y with north up, and the value axes of the charts: decades around
// what is positive, counts on whole numbers.
#include "report/plot_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvanta::report {
namespace {

TEST(PlotFrame, MapsKeepAKmAsLongNorthAsEastInsideTheirRoom) {
  struct Case {
    Extent extent;
    Box room;
  };
  const std::vector<Case> cases = {
      {{0, 40, 0, 80}, {62, 30, 380, 420}},  // a survey twice as long north as east
      {{-5, 95, 10, 20}, {0, 0, 380, 420}},  // a wide strip
      {{300.2, 301.4, -7, -6.2}, {10, 20, 500, 100}},
      {{0, 1e-6, 0, 1e-6}, {0, 0, 200, 300}},  // a tiny square
  };
  for (const auto& c : cases) {
    const Box b = equal_scale_box(c.extent, c.room);
    EXPECT_NEAR(b.w / c.extent.width(), b.h / c.extent.height(), 1e-9 * b.w / c.extent.width());
    EXPECT_GE(b.x, c.room.x - 1e-9);
    EXPECT_GE(b.y, c.room.y - 1e-9);
    EXPECT_LE(b.right(), c.room.right() + 1e-9);
    EXPECT_LE(b.bottom(), c.room.bottom() + 1e-9);
    // As large as the room allows: it fills the room along one side, centred along the other.
    EXPECT_TRUE(std::abs(b.w - c.room.w) < 1e-9 || std::abs(b.h - c.room.h) < 1e-9);
    EXPECT_NEAR(b.x - c.room.x, c.room.right() - b.right(), 1e-9);
    EXPECT_NEAR(b.y - c.room.y, c.room.bottom() - b.bottom(), 1e-9);

    const MapFrame frame(c.extent, b);
    EXPECT_NEAR(frame.py(c.extent.y1), b.y, 1e-9);  // north up
    EXPECT_NEAR(frame.py(c.extent.y0), b.bottom(), 1e-9);
    EXPECT_NEAR(frame.px(c.extent.x0), b.x, 1e-9);
    EXPECT_NEAR(frame.px(c.extent.x1), b.right(), 1e-9);
  }
}

TEST(PlotFrame, StationExtentHasRoomWhenStationsShareALineOrAPlace) {
  const std::vector<double> xs = {2, 4, 9}, ys = {5, 5, 5};
  const Extent line = points_extent(xs, ys, 0);
  EXPECT_NEAR(line.width(), 7, 1e-12);
  EXPECT_NEAR(line.height(), 0.7, 1e-12);  // a tenth of the line, about it
  EXPECT_NEAR(line.y0 + line.y1, 10, 1e-12);

  const std::vector<double> one = {3};
  const Extent point = points_extent(one, one, 0);
  EXPECT_NEAR(point.width(), 1, 1e-12);
  EXPECT_NEAR(point.height(), 1, 1e-12);

  const std::vector<double> x = {0, 40}, y = {0, 80};
  const Extent margin = points_extent(x, y, 0.05);
  EXPECT_NEAR(margin.x0, -4, 1e-12);  // 5 % of the longer side on every side
  EXPECT_NEAR(margin.y1, 84, 1e-12);
}

TEST(PlotFrame, DecadesHoldThePositiveValuesAndTicksThinOutOverManyDecades) {
  struct Case {
    std::vector<double> values;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {{0, -1, 3e-3, 250}, 1e-3, 1e3},  // zero and negatives have no place on decades
      {{5}, 1, 10},
      {{10, 100}, 10, 100},
      {{0, -2}, 1, 10},
  };
  for (const auto& c : cases) {
    const ValueAxis axis = decade_axis(c.values);
    EXPECT_TRUE(axis.logarithmic);
    EXPECT_NEAR(axis.lo, c.lo, c.lo * 1e-12);
    EXPECT_NEAR(axis.hi, c.hi, c.hi * 1e-12);
  }
  const ValueAxis wide = decade_axis(std::vector<double>{2e-11, 3e4});
  const auto ticks = axis_ticks(wide, 6);
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_LE(ticks.size(), 6u);
  EXPECT_EQ(ticks.front().text, "10⁻¹⁰");
  EXPECT_NEAR(wide.fraction(1e-3), (-3.0 + 11) / 16, 1e-12);
  EXPECT_EQ(wide.fraction(0), 0);
}

TEST(PlotFrame, CountAxesTickOnWholeNumbers) {
  for (double largest : {0.0, 1.0, 3.0, 44.0, 213.0, 9999.0}) {
    const ValueAxis axis = count_axis(std::vector<double>{0, largest});
    EXPECT_EQ(axis.lo, 0);
    EXPECT_GE(axis.hi, std::max(largest, 5.0));
    for (const auto& t : axis_ticks(axis, 6)) {
      EXPECT_EQ(t.value, std::round(t.value)) << largest;
      EXPECT_EQ(t.text, std::to_string(std::lround(t.value)));
    }
    EXPECT_LE(axis_ticks(axis, 6).size(), 6u);
  }
}

}  // namespace
}  // namespace orvanta::report
