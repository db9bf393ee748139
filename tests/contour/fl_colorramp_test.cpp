#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fl_colorramp.h"

namespace {

void expect_colour(const gm_rgb& got, const gm_rgb& want, double tol, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

gm_rgb scaled(const gm_rgb& c) { return {c.r / 255, c.g / 255, c.b / 255}; }

fl_colorramp ramp_with_table(unsigned palette, double v_min, double v_max, unsigned n_colors) {
  fl_colorramp ramp;
  ramp.set_color(palette);
  ramp.v_min = v_min;
  ramp.v_max = v_max;
  ramp.n_colors = n_colors;
  ramp.update_palette_();
  return ramp;
}

// Over a range of 6 the palettes of six segments have their breakpoints at the integers. A
// breakpoint takes the colour of the segment on its left; `right` is the colour just after it.
TEST(FlColorramp, ColoursAtTheBreakpoints) {
  struct Case {
    unsigned palette;
    double offset;
    gm_rgb left, right;
  };
  const gm_rgb black{0, 0, 0};
  const Case cases[] = {
      {0, 0, {20, 20, 20}, {20, 20, 20}},
      {0, 3, {137.5, 137.5, 137.5}, {137.5, 137.5, 137.5}},
      {0, 6, {255, 255, 255}, {255, 255, 255}},
      {1, 0, black, black},
      {1, 1, {184, 134, 11.2}, black},
      {1, 2, {0, 150, 0}, {0, 150, 0}},
      {1, 3, {0, 150, 0}, {34, 150, 34}},
      {1, 4, {109, 150, 110.5}, {125, 125, 125}},
      {1, 5, {187.5, 187.5, 188.75}, {187.5, 187.5, 191.25}},
      {1, 6, {250, 250, 255}, {250, 250, 255}},
      {2, 0, black, black},
      {2, 1, {0, 0, 255}, black},
      {2, 2, {0, 250, 0}, {0, 250, 0}},
      {2, 3, {0, 250, 0}, {0, 250, 0}},
      {2, 4, {250, 250, 0}, {125, 125, 125}},
      {2, 5, {187.5, 187.5, 188.75}, {187.5, 187.5, 191.25}},
      {2, 6, {250, 250, 255}, {250, 250, 255}},
      {3, 0, {100, 0, 0}, {100, 0, 0}},
      {3, 1, {100, 0, 200}, {100, 0, 200}},
      {3, 2, {0, 0, 200}, {0, 0, 200}},
      {3, 3, {0, 255, 200}, {0, 255, 200}},
      {3, 4, {0, 255, 0}, {0, 255, 0}},
      {3, 5, {100, 255, 0}, {100, 255, 0}},
      {3, 6, {100, 0, 0}, {100, 0, 0}},
      {4, 0, black, black},
      {4, 1, {0, 0, 255}, {0, 0, 255}},
      {4, 2, {0, 250, 255}, {0, 250, 255}},
      {4, 3, {0, 250, 0}, {0, 250, 0}},
      {4, 4, {250, 250, 0}, {250, 250, 0}},
      {4, 5, {250, 0, 0}, {250, 0, 0}},
      {4, 6, black, black},
  };
  for (const auto& c : cases) {
    fl_colorramp ramp;
    ramp.set_color(c.palette);
    ramp.set(6.0);
    const std::string what =
        "palette " + std::to_string(c.palette) + " offset " + std::to_string(c.offset);
    expect_colour(ramp.palette_selection_(c.offset), c.left, 1e-12, what);
    expect_colour(ramp.palette_selection_(c.offset + 1e-9), c.right, 1e-6, what + " (right)");
  }
}

TEST(FlColorramp, PaletteFunctionsByName) {
  fl_colorramp ramp;
  ramp.set_color(4);  // six segments for every named function below
  ramp.set(6.0);
  expect_colour(ramp.linear_palette_(0.5), {137.5, 137.5, 137.5}, 1e-12, "linear");
  expect_colour(ramp.terrain_palette_(1.5), {0, 75, 0}, 1e-12, "terrain");
  expect_colour(ramp.earth_palette_(3.5), {125, 250, 0}, 1e-12, "earth");
  expect_colour(ramp.hsv_palette_(5.5), {100, 127.5, 0}, 1e-12, "hsv");
  expect_colour(ramp.rgb_palette_(2.5), {0, 250, 127.5}, 1e-12, "rgb");
}

// Outside every segment the previous colour stands.
TEST(FlColorramp, OffsetOutsideTheSegmentsKeepsTheWorkingColour) {
  fl_colorramp ramp;
  ramp.set_color(3);
  ramp.set(6.0);
  const gm_rgb before = ramp.palette_selection_(2.5);
  for (double x : {-0.5, 6.5, std::numeric_limits<double>::quiet_NaN()})
    expect_colour(ramp.palette_selection_(x), before, 0, "offset " + std::to_string(x));
}

TEST(FlColorramp, GreyTableOverTenSteps) {
  const fl_colorramp ramp = ramp_with_table(0, 0, 10, 10);
  ASSERT_EQ(ramp.table.size(), 11u);
  EXPECT_EQ(ramp.entry_step, 1.0);
  expect_colour(ramp.table[0], scaled({20, 20, 20}), 1e-15, "entry 0");
  expect_colour(ramp.table[5], scaled({137.5, 137.5, 137.5}), 1e-15, "entry 5");
  expect_colour(ramp.table[10], {1, 1, 1}, 1e-15, "entry 10");
}

TEST(FlColorramp, RgbTableOfSixStepsHitsEveryBreakpoint) {
  const fl_colorramp ramp = ramp_with_table(4, -3, 9, 6);
  const gm_rgb expected[] = {{0, 0, 0},     {0, 0, 255}, {0, 250, 255}, {0, 250, 0},
                             {250, 250, 0}, {250, 0, 0}, {0, 0, 0}};
  ASSERT_EQ(ramp.table.size(), 7u);
  for (unsigned i = 0; i < 7; ++i)
    expect_colour(ramp.table[i], scaled(expected[i]), 1e-12, "entry " + std::to_string(i));
}

// Six times a sixth of 0.9 falls short of 0.9 while eight eighths do not, so the top entry of
// eight steps, taken at the whole range, would miss the last segment of a bounded palette.
TEST(FlColorramp, TopEntryIsTheRightEndOfTheLastSegment) {
  ASSERT_LT(6 * (0.9 / 6), 0.9);
  const gm_rgb right_end[] = {
      {255, 255, 255}, {250, 250, 255}, {250, 250, 255}, {100, 0, 0}, {0, 0, 0}};
  for (unsigned p = 0; p < 5; ++p) {
    const fl_colorramp ramp = ramp_with_table(p, 0, 0.9, 8);
    ASSERT_EQ(ramp.table.size(), 9u);
    expect_colour(ramp.table.back(), scaled(right_end[p]), 1e-12, "palette " + std::to_string(p));
  }
}

// Palette 5 runs from blue through white, at the middle of the range, to red.
TEST(FlColorramp, DivergingTableIsWhiteInTheMiddle) {
  const fl_colorramp ramp = ramp_with_table(5, -2, 2, 4);
  EXPECT_EQ(ramp.divisor, 2.0);
  const gm_rgb expected[] = {
      {0, 0, 255}, {127.5, 127.5, 255}, {255, 255, 255}, {255, 127.5, 127.5}, {255, 0, 0}};
  ASSERT_EQ(ramp.table.size(), 5u);
  for (unsigned i = 0; i < 5; ++i)
    expect_colour(ramp.table[i], scaled(expected[i]), 1e-12, "entry " + std::to_string(i));
}

TEST(FlColorramp, PaletteNumbersAboveFiveAreRgbAndZeroRestoresOneSegment) {
  fl_colorramp ramp;
  ramp.set_color(7);
  EXPECT_EQ(ramp.divisor, 6.0);
  ramp.set_color(4);
  EXPECT_EQ(ramp.divisor, 6.0);
  ramp.set(6.0);
  expect_colour(ramp.palette_selection_(2), {0, 250, 255}, 0, "palette 7");
  ramp.set_color(0);
  EXPECT_EQ(ramp.divisor, 1.0);
  ramp.set(6.0);
  EXPECT_EQ(ramp.seg_width, 6.0);
  EXPECT_EQ(ramp.seg_end[0], 6.0);
}

TEST(FlColorramp, PaletteChangeWaitsForTheNextRebuild) {
  fl_colorramp ramp = ramp_with_table(0, 0, 6, 6);
  const gm_rgb grey = ramp.get_color(3);
  ramp.set_color(4);
  expect_colour(ramp.get_color(3), grey, 0, "before the rebuild");
  ramp.update_palette_();
  expect_colour(ramp.get_color(3), scaled({0, 250, 0}), 1e-12, "after the rebuild");
}

TEST(FlColorramp, GetColorTruncatesAndClampsToTheTable) {
  const fl_colorramp ramp = ramp_with_table(0, 0, 10, 4);  // entry_step 2.5
  struct Case {
    double offset;
    unsigned entry;
  };
  const Case cases[] = {
      {0, 0},  {2.4999, 0}, {6.25, 2}, {9.99, 3},
      {10, 4}, {-3, 0},     {25, 4},   {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases)
    expect_colour(ramp.get_color(c.offset), ramp.table[c.entry], 0,
                  "offset " + std::to_string(c.offset));
  expect_colour(fl_colorramp().get_color(1), {0, 0, 0}, 0, "before any table");
}

// A flat grid or no colour steps: every entry is the palette's colour at offset 0.
TEST(FlColorramp, ZeroRangeOrZeroStepsGiveOneColourRepeated) {
  const gm_rgb at_zero[] = {{20, 20, 20}, {0, 0, 0}, {0, 0, 0}, {100, 0, 0}, {0, 0, 0}};
  for (unsigned p = 0; p < 5; ++p) {
    struct Shape {
      double v_min, v_max;
      unsigned n_colors;
    };
    for (const Shape& s : {Shape{2, 2, 8}, Shape{0, 10, 0}, Shape{3, 1, 4}}) {
      const fl_colorramp ramp = ramp_with_table(p, s.v_min, s.v_max, s.n_colors);
      const std::string what = "palette " + std::to_string(p) + " range " +
                               std::to_string(s.v_max - s.v_min) + " steps " +
                               std::to_string(s.n_colors);
      ASSERT_EQ(ramp.table.size(), s.n_colors + 1) << what;
      for (const gm_rgb& c : ramp.table) expect_colour(c, scaled(at_zero[p]), 0, what);
      for (double x : {0.0, 1.0, -1.0})
        expect_colour(ramp.get_color(x), scaled(at_zero[p]), 0, what);
    }
  }
}

}  // namespace
