#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "prism_kernel.h"

namespace {

using orvanta::prism::kScaleBatch;
using orvanta::prism::kScaleDesktop;

struct Box {
  double xa, ya, za, xb, yb, zb;
};

double gz(const std::array<double, 3>& s, const Box& b) {
  return paralelepipedo_grav(s[0], s[1], s[2], b.xa, b.ya, b.za, b.xb, b.yb, b.zb);
}

// Values computed independently of this project, unit density, mGal.
TEST(PrismKernel, MatchesIndependentValues) {
  struct Case {
    std::array<double, 3> station;
    Box box;
    double expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, {-0.5, -0.5, 1, 0.5, 0.5, 2}, 0.002927192181915490},
      {{0, 0, 0}, {0, 0, 1, 1, 1, 2}, 0.002196213829891767},
      {{2.5, 2.5, -0.0002}, {0, 0, 0, 5, 5, 5}, 0.08665372405557673},
      {{0, 0, 0}, {-1, -1, -1, 1, 1, 1}, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(gz(c.station, c.box), c.expected, 1e-9 * std::abs(c.expected) + 1e-18);
}

TEST(PrismKernel, ScaleConstantsAreNewtonsConstantTimes1e8) {
  EXPECT_EQ(kScaleDesktop, 0.0066742);
  EXPECT_EQ(kScaleBatch, 0.006674200081491222);
  double g = 0;
  paralelepipedo_grav(0.0, 0.0, 0.0, -0.5, -0.5, 1.0, 0.5, 0.5, 2.0, g);
  EXPECT_NEAR(g, 0.002927192181915490 * kScaleBatch / kScaleDesktop, 1e-18);
}

// Far from a cube only its mass counts: a cube has no quadrupole moment, so the point-mass
// field G m z / r^3 is off by terms of order (edge / distance)^4.
TEST(PrismKernel, FarCubeActsAsPointMass) {
  const double distances[] = {20.0, 50.0, 200.0};
  for (double d : distances) {
    const double cx = 0.6 * d, cy = -0.3 * d, cz = 0.74 * d;  // centre below and aside
    const double r = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double point_mass = kScaleDesktop * 1.0 * cz / (r * r * r);  // 1 km^3 of 1 kg/m^3
    const double got = gz({0, 0, 0}, {cx - 0.5, cy - 0.5, cz - 0.5, cx + 0.5, cy + 0.5, cz + 0.5});
    EXPECT_NEAR(got / point_mass, 1.0, 2.0 / std::pow(r, 4)) << "distance " << d;
  }
}

TEST(PrismKernel, SplitPrismGivesSumOfParts) {
  const Box whole{-3, 1, 0.5, 4, 6, 9};
  const double xs[] = {-3, 0.25, 4}, ys[] = {1, 2.5, 6}, zs[] = {0.5, 2, 9};
  const std::array<double, 3> stations[] = {
      {0, 0, 0}, {0.5, 3, -0.0004}, {0.25, 2.5, 2}, {10, -4, 3}, {-3, 1, 0.5}};
  for (const auto& s : stations) {
    double parts = 0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
          parts += gz(s, {xs[i], ys[j], zs[k], xs[i + 1], ys[j + 1], zs[k + 1]});
    EXPECT_NEAR(parts, gz(s, whole), 1e-13) << s[0] << ' ' << s[1] << ' ' << s[2];
  }
}

TEST(PrismKernel, SymmetriesOfTheVerticalAttraction) {
  const std::array<double, 3> s{0.3, -1.7, -0.2};
  const Box b{-1, 0.5, 1, 2, 3, 4};
  const double g = gz(s, b);
  ASSERT_GT(g, 0.0);
  // Exchanging the corners along one or three axes negates; along two it does not.
  EXPECT_DOUBLE_EQ(gz(s, {b.xb, b.ya, b.za, b.xa, b.yb, b.zb}), -g);
  EXPECT_DOUBLE_EQ(gz(s, {b.xb, b.yb, b.za, b.xa, b.ya, b.zb}), g);
  EXPECT_DOUBLE_EQ(gz(s, {b.xb, b.yb, b.zb, b.xa, b.ya, b.za}), -g);
  // Exchanging x and y.
  EXPECT_NEAR(gz({s[1], s[0], s[2]}, {b.ya, b.xa, b.za, b.yb, b.xb, b.zb}), g, 1e-15);
  // Mirroring the station through a vertical plane of the prism.
  const double cx = 0.5 * (b.xa + b.xb), cz = 0.5 * (b.za + b.zb);
  EXPECT_NEAR(gz({2 * cx - s[0], s[1], s[2]}, b), g, 1e-15);
  // Mirroring through its horizontal mid-plane turns a downward pull into an upward one.
  EXPECT_NEAR(gz({s[0], s[1], 2 * cz - s[2]}, b), -g, 1e-15);
}

// Stations on the top face, a top edge or a top corner: the singular terms have finite limits
// and the value is the one reached from just above.
TEST(PrismKernel, StationOnTopSurfaceEqualsLimitFromAbove) {
  const Box b{0, 0, 0, 5, 5, 5};
  const std::array<double, 2> places[] = {{2.5, 2.5}, {1, 3.5}, {2.5, 0}, {5, 1.25},
                                          {0, 0},     {5, 5},   {7, 2.5}};
  for (const auto& p : places) {
    const double on = gz({p[0], p[1], 0.0}, b);
    const double above = gz({p[0], p[1], -1e-12}, b);
    ASSERT_TRUE(std::isfinite(on));
    EXPECT_NEAR(on, above, 1e-10 * std::abs(on)) << p[0] << ' ' << p[1];
  }
}

// A survey hundreds of km from the grid origin sees the same prism as one near it.
TEST(PrismKernel, AccuracyDoesNotDependOnDistanceFromOrigin) {
  const double near = gz({2.5, 2.5, -0.0002}, {0, 0, 0, 5, 5, 5});
  const double shifts[] = {100.0, 700.0, 4500.0};
  for (double d : shifts)
    EXPECT_NEAR(gz({d + 2.5, 2.5 - d, -0.0002}, {d, -d, 0, d + 5, 5 - d, 5}), near, 1e-12 * near)
        << d;
}

}  // namespace
