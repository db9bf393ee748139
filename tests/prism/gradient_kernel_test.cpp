// The gravity gradient kernel against independent references and the identities of potential
// theory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "prism_gradient.h"
#include "prism_oracles.h"

namespace {

using orvanta::prism::Box;
using orvanta::prism::GradientTensor;
using orvanta::prism::kGradientScale;
using orvanta::prism::prism_gravity_gradient;
using orvanta::prism::Station;
namespace oracle = orvanta::prism::oracle;

constexpr double kPi = std::numbers::pi;

std::array<double, 6> components(const GradientTensor& t) {
  return {t.xx, t.xy, t.xz, t.yy, t.yz, t.zz};
}

// The rule of the reference table of attractions (../shared/data/README.md), for node terms
// that carry no length: 1e-9 of the value, or 1e-10 of the scale for far, tiny values.
double tolerance(double expected) {
  return std::max(1e-9 * std::abs(expected), 1e-10 * kGradientScale);
}

void expect_tensor_near(const GradientTensor& got, const GradientTensor& expected,
                        const std::string& where) {
  constexpr const char* names[] = {"xx", "xy", "xz", "yy", "yz", "zz"};
  const auto g = components(got), e = components(expected);
  for (std::size_t c = 0; c < 6; ++c)
    EXPECT_NEAR(g[c], e[c], tolerance(e[c])) << where << ": g" << names[c];
}

GradientTensor mean(const GradientTensor& a, const GradientTensor& b) {
  return {(a.xx + b.xx) / 2, (a.xy + b.xy) / 2, (a.xz + b.xz) / 2,
          (a.yy + b.yy) / 2, (a.yz + b.yz) / 2, (a.zz + b.zz) / 2};
}

double trace(const GradientTensor& t) { return t.xx + t.yy + t.zz; }

const Box kBlock{-1, -0.5, 1, 2, 3, 4};  // unequal edges: 3 x 3.5 x 3 km

struct Case {
  const char* name;
  Station s;
  Box b;
  // Whether nested quadrature reaches the station in a few seconds: not through it (inside),
  // nor 10 m from a face, where differences alone check the kernel.
  bool integrable = true;
};

const Case kCases[] = {
    {"above a corner", {-1.3, -0.9, -0.2}, kBlock},
    {"10 m above the top face", {0.4, 1.1, 0.99}, kBlock, false},
    {"beside", {3.5, 1.0, 2.5}, kBlock},
    {"below", {0.2, 2.0, 6.0}, kBlock},
    {"in the plane of a side face", {2, 5, 0.5}, kBlock},
    {"above a thin sheet", {0.3, -0.2, -0.1}, {-5, -5, 0, 5, 5, 0.01}},
    {"beside a tall column", {0.6, 0.1, 3}, {-0.25, -0.25, 0, 0.25, 0.25, 20}},
    {"far", {130, -85, -1}, {0, 0, 0, 1, 1, 1}},
    {"far from the origin", {4500.3, -3200.9, -0.3}, {4499, -3202, 0.5, 4501, -3201, 1.5}},
    {"inside", {0.5, 1.25, 2.5}, kBlock, false},
    {"inside near a face", {1.9, 0.0, 3.7}, kBlock, false},
};

// Inside a prism the field is smooth too, so differences apply there as well.
TEST(GradientKernel, MatchesDifferencesOfTheAttraction) {
  for (const Case& c : kCases)
    expect_tensor_near(prism_gravity_gradient(c.s, c.b), oracle::gradient_by_differences(c.s, c.b),
                       c.name);
}

TEST(GradientKernel, MatchesVolumeIntegralOfThePointMassGradient) {
  for (const Case& c : kCases)
    if (c.integrable)
      expect_tensor_near(prism_gravity_gradient(c.s, c.b), oracle::gradient_by_quadrature(c.s, c.b),
                         c.name);
}

// Far from a cube only its mass counts: a cube has no quadrupole or octupole moment, so the
// point mass's gradient G m (3 d d^T - |d|^2 I) / |d|^5 is off by terms of order
// (edge / distance)^4 of the largest component.
TEST(GradientKernel, FarCubeActsAsPointMass) {
  for (double d : {20.0, 50.0, 200.0}) {
    const double cx = 0.6 * d, cy = -0.3 * d, cz = 0.74 * d;
    const double rr = cx * cx + cy * cy + cz * cz, r5 = rr * rr * std::sqrt(rr);
    const double gm = kGradientScale * 1.0;  // 1 km^3 of 1 kg/m^3; lengths cancel
    const GradientTensor point{gm * (3 * cx * cx - rr) / r5, gm * 3 * cx * cy / r5,
                               gm * 3 * cx * cz / r5,        gm * (3 * cy * cy - rr) / r5,
                               gm * 3 * cy * cz / r5,        gm * (3 * cz * cz - rr) / r5};
    const auto got = components(prism_gravity_gradient(
        {0, 0, 0}, {cx - 0.5, cy - 0.5, cz - 0.5, cx + 0.5, cy + 0.5, cz + 0.5}));
    const auto expected = components(point);
    const double largest =
        std::abs(*std::max_element(expected.begin(), expected.end(),
                                   [](double a, double b) { return std::abs(a) < std::abs(b); }));
    for (std::size_t c = 0; c < 6; ++c)
      EXPECT_NEAR(got[c], expected[c], 5 * largest / (rr * rr)) << "distance " << d << " c " << c;
  }
}

// gxx + gyy + gzz = -4 pi G rho inside and 0 outside. On the surface the diagonal takes the
// mean over the directions of approach, and the trace is -G rho times the solid angle the prism
// fills around the station.
TEST(GradientKernel, TraceIsMinusGRhoTimesTheSolidAngle) {
  const struct {
    const char* name;
    Station s;
    double solid_angle;
  } cases[] = {
      {"above", {0.5, 1.25, 0.2}, 0},
      {"beside", {3.5, 1.0, 2.5}, 0},
      {"inside", {0.5, 1.25, 2.5}, 4 * kPi},
      {"inside near a corner", {-0.999, 2.999, 3.999}, 4 * kPi},
      {"on the top face", {0.5, 1.25, 1}, 2 * kPi},
      {"on a side face", {2, 0.3, 3.1}, 2 * kPi},
      {"on a vertical edge", {-1, 3, 2.2}, kPi},
      {"on a top edge", {0.25, -0.5, 1}, kPi},
      {"at a corner", {2, 3, 4}, kPi / 2},
      {"in the plane of a face, off it", {2, 5, 0.5}, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(trace(prism_gravity_gradient(c.s, kBlock)), -kGradientScale * c.solid_angle,
                1e-12 * kGradientScale)
        << c.name;
}

TEST(GradientKernel, SignsAndSymmetries) {
  const Station s{0.3, -1.7, -0.2};
  const Box b{-1, 0.5, 1, 2, 3, 4};
  const double cx = 0.5 * (b.xa + b.xb), cz = 0.5 * (b.za + b.zb);
  const GradientTensor t = prism_gravity_gradient(s, b);
  // Straight above an excess mass gzz > 0; west of its centre gz grows eastward: gxz > 0.
  EXPECT_GT(prism_gravity_gradient({cx, 1.75, -0.2}, b).zz, 0.0);
  EXPECT_GT(t.xz, 0.0);
  EXPECT_LT(prism_gravity_gradient({2 * cx - s.x, s.y, s.z}, b).xz, 0.0);
  // Mirroring the station through a vertical plane of the prism turns the components that hold
  // x once.
  const GradientTensor m = prism_gravity_gradient({2 * cx - s.x, s.y, s.z}, b);
  expect_tensor_near(m, {t.xx, -t.xy, -t.xz, t.yy, t.yz, t.zz}, "mirrored in x");
  // Through its horizontal mid-plane, those that hold z once.
  const GradientTensor v = prism_gravity_gradient({s.x, s.y, 2 * cz - s.z}, b);
  expect_tensor_near(v, {t.xx, t.xy, -t.xz, t.yy, -t.yz, t.zz}, "mirrored in depth");
  // Exchanging x and y for the station and the prism.
  const GradientTensor e =
      prism_gravity_gradient({s.y, s.x, s.z}, {b.ya, b.xa, b.za, b.yb, b.xb, b.zb});
  expect_tensor_near(e, {t.yy, t.xy, t.yz, t.xx, t.xz, t.zz}, "x and y exchanged");
}

// The values the kernel takes on the prism's surface are defined so that splitting a prism
// through the station adds up to the whole: the parts' faces, edges and corners then meet at
// the station, where gxy, say, of each part is infinite but their finite parts add up.
TEST(GradientKernel, SplitPrismGivesSumOfPartsWhereverTheStationIs) {
  const Box whole = kBlock;
  const double xs[] = {-1, 0.25, 2}, ys[] = {-0.5, 1.5, 3}, zs[] = {1, 2, 4};
  const struct {
    const char* name;
    Station s;
  } stations[] = {
      {"above", {0, 0, 0}},
      {"aside", {10, -4, 3}},
      {"at the node where the parts meet", {0.25, 1.5, 2}},
      {"on an edge between parts", {0.25, 1.5, 3.1}},
      {"on a face between parts", {-0.3, 1.5, 1.4}},
      {"inside one part", {1, 2, 3}},
      {"on the top face, above a parts' edge", {0.25, 0.4, 1}},
      {"at a corner of the whole", {-1, -0.5, 1}},
      {"on an edge of the whole, at a parts' node", {2, 3, 2}},
  };
  for (const auto& st : stations) {
    GradientTensor parts{};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          const GradientTensor p =
              prism_gravity_gradient(st.s, {xs[i], ys[j], zs[k], xs[i + 1], ys[j + 1], zs[k + 1]});
          for (double v : components(p)) ASSERT_TRUE(std::isfinite(v)) << st.name;
          parts = {parts.xx + p.xx, parts.xy + p.xy, parts.xz + p.xz,
                   parts.yy + p.yy, parts.yz + p.yz, parts.zz + p.zz};
        }
    const auto got = components(parts), expected = components(prism_gravity_gradient(st.s, whole));
    for (std::size_t c = 0; c < 6; ++c)
      EXPECT_NEAR(got[c], expected[c], 1e-13 * kGradientScale) << st.name << " c " << c;
  }
}

double diagonal(const GradientTensor& t, int axis) {
  return axis == 0 ? t.xx : axis == 1 ? t.yy : t.zz;
}

// On a face the component across it jumps by 4 pi G rho (Poisson's equation); the kernel gives
// the mean of both sides there, and every other component is continuous.
TEST(GradientKernel, OnAFaceEachComponentIsTheMeanOfBothSides) {
  const double step = 1e-9;
  const struct {
    const char* name;
    Station s;
    int axis;        // of the face's normal
    double outward;  // +1 or -1 along it
  } faces[] = {
      {"top", {0.4, 1.1, 1}, 2, -1},
      {"bottom", {1.6, -0.1, 4}, 2, 1},
      {"east", {2, 0.7, 2.9}, 0, 1},
      {"south", {0.1, -0.5, 1.3}, 1, -1},
  };
  for (const auto& f : faces) {
    const auto shifted = [&](double by) {
      std::array<double, 3> p{f.s.x, f.s.y, f.s.z};
      p[std::size_t(f.axis)] += by * f.outward;
      return prism_gravity_gradient({p[0], p[1], p[2]}, kBlock);
    };
    const GradientTensor outside = shifted(step), inside = shifted(-step);
    const auto got = components(prism_gravity_gradient(f.s, kBlock));
    const auto expected = components(mean(inside, outside));
    for (std::size_t c = 0; c < 6; ++c)
      EXPECT_NEAR(got[c], expected[c], 1e-7 * kGradientScale) << f.name << " c " << c;
    EXPECT_NEAR(diagonal(inside, f.axis) - diagonal(outside, f.axis), -4 * kPi * kGradientScale,
                1e-7 * kGradientScale)
        << f.name;
  }
}

// On an edge the components that stay bounded near it depend on the direction of approach;
// the kernel gives their mean around the edge. The one that pairs the two directions across
// the edge diverges there as G rho mu ln(d^2), d the distance from the edge in km and mu the
// sign of the edge's corner behind the station; the kernel gives what is left without it.
TEST(GradientKernel, OnAnEdgeTheKernelGivesTheMeanAroundItOrTheFinitePart) {
  const Station on{-1, 3, 2.2};  // the vertical edge at the lower x and the upper y
  const double step = 1e-9;
  GradientTensor around{};
  for (double sx : {-1.0, 1.0})
    for (double sy : {-1.0, 1.0}) {
      const GradientTensor t =
          prism_gravity_gradient({on.x + sx * step, on.y + sy * step, on.z}, kBlock);
      around = {around.xx + t.xx / 4, 0,
                around.xz + t.xz / 4, around.yy + t.yy / 4,
                around.yz + t.yz / 4, around.zz + t.zz / 4};
    }
  const GradientTensor t = prism_gravity_gradient(on, kBlock);
  const double tol = 1e-7 * kGradientScale;
  EXPECT_NEAR(t.xx, around.xx, tol);
  EXPECT_NEAR(t.yy, around.yy, tol);
  EXPECT_NEAR(t.zz, around.zz, tol);
  EXPECT_NEAR(t.xz, around.xz, tol);
  EXPECT_NEAR(t.yz, around.yz, tol);
  // The corner behind the station along the edge, (lower x, upper y, lower depth), counts +1.
  for (double d : {1e-6, 1e-7}) {
    const double near = prism_gravity_gradient({on.x - d, on.y, on.z}, kBlock).xy;
    EXPECT_NEAR(t.xy, near - kGradientScale * std::log(d * d), 10 * d * kGradientScale) << d;
  }
}

}  // namespace
