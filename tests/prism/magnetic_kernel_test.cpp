// The magnetic prism kernel against independent references, Poisson's relation with the
// gradient kernel, and the conventions of induced magnetisation and total-field anomaly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "prism_gradient.h"
#include "prism_magnetic.h"
#include "prism_oracles.h"

namespace {

using orvanta::prism::Box;
using orvanta::prism::dot;
using orvanta::prism::field_direction;
using orvanta::prism::GradientTensor;
using orvanta::prism::induced_magnetisation;
using orvanta::prism::kMagneticScale;
using orvanta::prism::prism_gravity_gradient;
using orvanta::prism::prism_magnetic_field;
using orvanta::prism::Station;
using orvanta::prism::total_field_anomaly;
using orvanta::prism::Vector3;
namespace oracle = orvanta::prism::oracle;

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;  // T m/A
constexpr double kNewton = 6.6742e-11;

double norm(const Vector3& v) { return std::sqrt(dot(v, v)); }

// As for the gradient: 1e-9 of the value, or 1e-10 of the scale for far, tiny values.
void expect_field_near(const Vector3& got, const Vector3& expected, const Vector3& m,
                       const std::string& where) {
  const auto tolerance = [&](double e) {
    return std::max(1e-9 * std::abs(e), 1e-10 * kMagneticScale * norm(m));
  };
  EXPECT_NEAR(got.x, expected.x, tolerance(expected.x)) << where << ": bx";
  EXPECT_NEAR(got.y, expected.y, tolerance(expected.y)) << where << ": by";
  EXPECT_NEAR(got.z, expected.z, tolerance(expected.z)) << where << ": bz";
}

const Box kBlock{-1, -0.5, 1, 2, 3, 4};

TEST(MagneticKernel, MatchesVolumeIntegralOfTheDipoleField) {
  // Induced in a southern-hemisphere field, and remanent in other directions.
  const Vector3 southern = induced_magnetisation(0.02, {-4000, 21000, -28000});
  const struct {
    const char* name;
    Station s;
    Box b;
    Vector3 m;
  } cases[] = {
      {"above, magnetised downward", {0.5, 1.25, -0.1}, kBlock, {0, 0, 1}},
      {"above a corner, induced", {-1.3, -0.9, -0.2}, kBlock, southern},
      {"beside, magnetised east", {3.5, 1.0, 2.5}, kBlock, {2.5, 0, 0}},
      {"below, oblique", {0.2, 2.0, 6.0}, kBlock, {0.3, -0.5, 0.8}},
      {"above a thin sheet, induced", {0.3, -0.2, -0.1}, {-5, -5, 0, 5, 5, 0.01}, southern},
      {"far, oblique", {130, -85, -1}, {0, 0, 0, 1, 1, 1}, {-0.7, 0.2, 0.4}},
  };
  for (const auto& c : cases)
    expect_field_near(prism_magnetic_field(c.s, c.b, c.m),
                      oracle::magnetic_field_by_quadrature(c.s, c.b, c.m), c.m, c.name);
}

// Far from a cube its field is that of a dipole of moment M V, off by terms of order
// (edge / distance)^4 (no quadrupole or octupole moment).
TEST(MagneticKernel, FarCubeActsAsDipole) {
  const Vector3 m{0.3, -0.5, 0.8};
  for (double d : {20.0, 50.0, 200.0}) {
    const Vector3 c{0.6 * d, -0.3 * d, 0.74 * d};  // centre; the station is the origin
    const double r = norm(c);
    const Vector3 e{-c.x / r, -c.y / r, -c.z / r};  // from the cube to the station
    const double me = dot(m, e), r3 = r * r * r;
    // mu0 / (4 pi) m V (3 (m.e) e - m) / r^3 with V = 1 km^3 and r in km: nT from T by 1e9.
    const double k = kMu0 / (4 * kPi) * 1e9;
    const Vector3 dipole{k * (3 * me * e.x - m.x) / r3, k * (3 * me * e.y - m.y) / r3,
                         k * (3 * me * e.z - m.z) / r3};
    const Vector3 got = prism_magnetic_field(
        {0, 0, 0}, {c.x - 0.5, c.y - 0.5, c.z - 0.5, c.x + 0.5, c.y + 0.5, c.z + 0.5}, m);
    const double tolerance = 5 * norm(dipole) / (r * r * r * r);
    EXPECT_NEAR(got.x, dipole.x, tolerance) << d;
    EXPECT_NEAR(got.y, dipole.y, tolerance) << d;
    EXPECT_NEAR(got.z, dipole.z, tolerance) << d;
  }
}

// Poisson's relation: B = (mu0 / (4 pi G rho)) (grad g) M outside, where grad g is the tensor
// of prism_gradient.h (g_ij = d g_i / d x_j, x east, y north, z down); inside, the flux density
// gains mu0 M, and on a face half of it, the mean of both sides.
TEST(MagneticKernel, PoissonRelationWithTheGradientOfTheSamePrism) {
  const Vector3 m{0.3, -0.5, 0.8};
  const struct {
    const char* name;
    Station s;
    double inside;  // share of mu0 M
  } cases[] = {
      {"above", {0.5, 1.25, -0.1}, 0},          {"beside", {3.5, 1.0, 2.5}, 0},
      {"below a corner", {2.2, 3.4, 4.1}, 0},   {"inside", {0.5, 1.25, 2.5}, 1},
      {"on the top face", {0.5, 1.25, 1}, 0.5}, {"on a side face", {-1, 0.7, 3.1}, 0.5},
  };
  for (const auto& c : cases) {
    const GradientTensor g = prism_gravity_gradient(c.s, kBlock);  // E for 1 kg/m^3
    // (mu0 / 4 pi) / (G * 1 kg/m^3) turns s^-2 times A/m into T; E is 1e-9 s^-2, nT 1e-9 T.
    const double k = kMu0 / (4 * kPi) / kNewton;
    const double mu0_m = kMu0 * 1e9 * c.inside;  // nT per A/m
    const Vector3 expected{k * (g.xx * m.x + g.xy * m.y + g.xz * m.z) + mu0_m * m.x,
                           k * (g.xy * m.x + g.yy * m.y + g.yz * m.z) + mu0_m * m.y,
                           k * (g.xz * m.x + g.yz * m.y + g.zz * m.z) + mu0_m * m.z};
    expect_field_near(prism_magnetic_field(c.s, kBlock, m), expected, m, c.name);
  }
}

// At the centre of a uniformly magnetised cube H = -M / 3 (its demagnetising factor is 1/3 on
// every axis by symmetry), so the flux density there is mu0 (H + M) = 2/3 mu0 M.
TEST(MagneticKernel, FluxDensityAtTheCentreOfACubeIsTwoThirdsMu0M) {
  const Vector3 m{0.3, -0.5, 0.8};
  const Vector3 b = prism_magnetic_field({0.5, 0.5, 1.5}, {0, 0, 1, 1, 1, 2}, m);
  const double k = 2.0 / 3 * kMu0 * 1e9;  // nT per A/m
  expect_field_near(b, {k * m.x, k * m.y, k * m.z}, m, "centre");
}

TEST(MagneticKernel, InducingFieldDirectionAndInducedMagnetisation) {
  // Inclination positive downward, declination east of north, in x east, y north, z down.
  const struct {
    double inclination, declination;
    Vector3 expected;
  } directions[] = {
      {90, 0, {0, 0, 1}},
      {0, 0, {0, 1, 0}},
      {0, 90, {1, 0, 0}},
      {-60,
       -20,
       {-0.5 * std::sin(20 * kPi / 180), 0.5 * std::cos(20 * kPi / 180), -std::sqrt(3) / 2}},
  };
  for (const auto& d : directions) {
    const Vector3 u = field_direction(d.inclination, d.declination);
    EXPECT_NEAR(u.x, d.expected.x, 1e-15) << d.inclination << ' ' << d.declination;
    EXPECT_NEAR(u.y, d.expected.y, 1e-15) << d.inclination << ' ' << d.declination;
    EXPECT_NEAR(u.z, d.expected.z, 1e-15) << d.inclination << ' ' << d.declination;
  }
  // chi = 0.01 in 50,000 nT: M = chi F / mu0 = 0.01 * 5e-5 T / (4 pi 1e-7 T m/A) = 0.398 A/m.
  const Vector3 m = induced_magnetisation(0.01, {0, 30000, 40000});
  EXPECT_NEAR(norm(m), 0.01 * 5e-5 / kMu0, 1e-15);
  EXPECT_NEAR(m.z / m.y, 4.0 / 3.0, 1e-15);
}

// The total-field anomaly of a body symmetric about y = 0 in a field of inclination -I is that
// in +I mirrored north to south: the field -F of inclination -I is F mirrored, and reversing F
// reverses both M and the direction projected on. So in the south the low lies south.
TEST(MagneticKernel, SouthernHemisphereAnomalyIsTheNorthernOneMirrored) {
  const Box body{-1, -1, 0.5, 1, 1, 2};
  const double strength = 30000;
  const auto field = [&](double inclination) {
    const Vector3 u = field_direction(inclination, 0);
    return Vector3{strength * u.x, strength * u.y, strength * u.z};
  };
  const auto tmi = [&](double inclination, double y) {
    const Vector3 f = field(inclination);
    return total_field_anomaly(
        prism_magnetic_field({0.4, y, -0.1}, body, induced_magnetisation(0.05, f)), f);
  };
  for (double y : {-3.0, -1.0, 0.0, 0.5, 2.0})
    EXPECT_NEAR(tmi(-60, y), tmi(60, -y), 1e-9 * std::abs(tmi(60, -y))) << y;
  EXPECT_GT(tmi(-60, 0), 0.0);
  EXPECT_LT(tmi(-60, -3), 0.0);  // the low, south of the body
  EXPECT_GT(tmi(-60, 3), 0.0);
}

}  // namespace
