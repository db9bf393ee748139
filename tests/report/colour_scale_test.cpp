// Colour-bar limits: round values that hold the data, symmetric about the centre where values
// diverge from it; and palettes that read as they should (light rising along the sequential
// one, near white at the diverging one's centre, blue below and red above).
#include "report/colour_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvanta::report {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Whether v is a whole multiple of 1, 2 or 5 times a power of ten no coarser than `span`.
bool on_round_step(double v, double span) {
  for (double p = std::pow(10.0, std::floor(std::log10(span)) + 1); p > span * 1e-4; p /= 10)
    for (double m : {5.0, 2.0, 1.0})
      if (std::abs(v / (m * p) - std::round(v / (m * p))) < 1e-9) return true;
  return false;
}

double luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

TEST(ColourScale, SequentialLimitsAreRoundAndHoldEveryFiniteValue) {
  struct Case {
    std::vector<double> values;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {{-8.3, 12.0, 43.08}, -10, 50},             // the sample survey's observed range
      {{0.31, 0.97}, 0.3, 1.0},                   // decimals
      {{2655.0, 2731.0}, 2650, 2740},             // absolute densities
      {{5.0}, 4.7, 5.3},                          // one value: 5 % either side, rounded
      {{0.0, 0.0}, -1, 1},                        // one value of zero
      {{kNaN, 7.2, kInf, 3.9, -kInf}, 3.5, 7.5},  // what is not finite is left out
  };
  for (const auto& c : cases) {
    const ColourScale s = sequential_scale(c.values);
    EXPECT_EQ(s.palette, Palette::sequential);
    EXPECT_NEAR(s.lo, c.lo, 1e-9) << c.values.front();
    EXPECT_NEAR(s.hi, c.hi, 1e-9) << c.values.front();
    EXPECT_FALSE(s.beyond_lo || s.beyond_hi);
  }
  const ColourScale none = sequential_scale(std::vector<double>{kNaN});
  EXPECT_EQ(none.lo, 0);
  EXPECT_EQ(none.hi, 1);
}

TEST(ColourScale, DivergingLimitsAreSymmetricAboutTheCentreAndRound) {
  struct Case {
    std::vector<double> values;
    double centre, share, limit;
  };
  const std::vector<Case> cases = {
      {{-0.3, 0.2, 1.7}, 0, 1, 2.0},       // reaches the largest departure, rounded up
      {{-0.04, 0.013}, 0, 1, 0.04},        // small residuals keep their decimals
      {{2600, 2700, 2800}, 2670, 1, 150},  // about a reference density
      {{0, 0, 0}, 0, 1, 1},                // an exact fit still gets a bar
      {{2670, 2670}, 2670, 1, 150},        // 5 % of the centre, rounded up
  };
  for (const auto& c : cases) {
    const ColourScale s = diverging_scale(c.values, c.centre, c.share);
    EXPECT_EQ(s.palette, Palette::diverging);
    EXPECT_NEAR(s.hi - c.centre, c.limit, 1e-9) << c.values.front();
    EXPECT_NEAR(c.centre - s.lo, c.limit, 1e-9) << c.values.front();
    EXPECT_TRUE(on_round_step(c.limit, c.limit)) << c.limit;
  }
}

TEST(ColourScale, DivergingShareKeepsOutliersFromWashingOutTheRest) {
  std::vector<double> residuals(200, 0.0);
  for (std::size_t i = 0; i < residuals.size(); ++i) residuals[i] = (i % 2 ? 1 : -1) * 0.9;
  residuals[17] = 40;  // one station far off
  const ColourScale all = diverging_scale(residuals, 0, 1.0);
  EXPECT_NEAR(all.hi, 40, 1e-9);
  EXPECT_FALSE(all.beyond_hi);
  const ColourScale most = diverging_scale(residuals, 0, 0.98);
  EXPECT_NEAR(most.hi, 1.0, 1e-9);
  EXPECT_TRUE(most.beyond_hi);
  EXPECT_FALSE(most.beyond_lo);
}

TEST(ColourScale, ModelDivergesAboutTheReferenceOnlyWhenOnBothSidesOfIt) {
  struct Case {
    std::vector<double> values;
    double centre;
    Palette palette;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {{-153.3, 0, 360.9}, 0, Palette::diverging, -400, 400},
      {{12, 361}, 0, Palette::sequential, 0, 400},     // from the reference up
      {{0, 250}, 0, Palette::sequential, 0, 250},      // positivity bound at the reference
      {{-180, -20}, 0, Palette::sequential, -200, 0},  // all below: up to the reference
      {{2600, 2745}, 2670, Palette::diverging, 2590, 2750},
      {{0, 0}, 0, Palette::sequential, -1, 1},  // the reference itself everywhere
  };
  for (const auto& c : cases) {
    const ColourScale s = model_scale(c.values, c.centre);
    EXPECT_EQ(s.palette, c.palette) << c.values.front();
    EXPECT_NEAR(s.lo, c.lo, 1e-9) << c.values.front();
    EXPECT_NEAR(s.hi, c.hi, 1e-9) << c.values.front();
  }
}

TEST(ColourScale, PalettesReadInTheirDirection) {
  double previous = -1;
  for (int i = 0; i <= 100; ++i) {
    const double l = luminance(palette_colour(Palette::sequential, i / 100.0));
    EXPECT_GT(l, previous) << i;
    previous = l;
  }
  const Rgb centre = palette_colour(Palette::diverging, 0.5);
  EXPECT_GT(std::min({centre.r, centre.g, centre.b}), 0.9);
  const Rgb low = palette_colour(Palette::diverging, 0),
            high = palette_colour(Palette::diverging, 1);
  EXPECT_GT(low.b, low.r);
  EXPECT_GT(high.r, high.b);
  const ColourScale s{-2, 2, Palette::diverging};
  const Rgb beyond = s.colour(7), end = s.colour(2), nan = s.colour(kNaN);
  EXPECT_EQ(beyond.r, end.r);
  EXPECT_TRUE(std::isfinite(nan.r) && std::isfinite(nan.g) && std::isfinite(nan.b));
}

}  // namespace
}  // namespace orvanta::report
