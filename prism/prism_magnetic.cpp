/*
 * Contracts a prism's Hessian with its magnetisation to get the field, and supplies the steps
 * around that: a direction from angles, a magnetisation from an inducing field, and the anomaly's
 * projection onto that field.
 */
#include "prism_magnetic.h"

#include <cmath>
#include <numbers>

#include "tensor_corner.h"

namespace orvanta::prism {
namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;  // T m/A
constexpr double kNanotesla = 1e-9;               // T

}  // namespace

double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 field_direction(double inclination_degrees, double declination_degrees) {
  const double i = inclination_degrees * std::numbers::pi / 180;
  const double d = declination_degrees * std::numbers::pi / 180;
  return {std::cos(i) * std::sin(d), std::cos(i) * std::cos(d), std::sin(i)};
}

Vector3 induced_magnetisation(double susceptibility, const Vector3& inducing) {
  // Nanotesla become tesla, then A/m: 50000 nT at susceptibility 0.01 gives 5e-5 / mu0 * 0.01,
  // about 0.398 A/m.
  const double per_nanotesla = susceptibility * kNanotesla / kMu0;
  return {per_nanotesla * inducing.x, per_nanotesla * inducing.y, per_nanotesla * inducing.z};
}

double total_field_anomaly(const Vector3& anomaly, const Vector3& inducing) {
  // The inducing field must be nonzero, since its length is the divisor.
  return dot(anomaly, inducing) / std::sqrt(dot(inducing, inducing));
}

Vector3 prism_magnetic_field(const Station& s, const Box& p, const Vector3& m) {
  using Wide = long double;
  const auto h = prism_hessian<Wide>(s.x, s.y, s.z, p.xa, p.ya, p.za, p.xb, p.yb, p.zb);
  // mu0 H is (mu0 / 4 pi) V'' M; inside, mu0 M = (mu0 / 4 pi) Omega M is added.
  const Wide mx = m.x, my = m.y, mz = m.z, inside = h.solid_angle;
  const auto scaled = [](Wide v) { return static_cast<double>(v * kMagneticScale); };
  // The Hessian is symmetric, so six components fill nine entries. At a cube's centre each
  // diagonal is -4 pi / 3 + 4 pi = 8 pi / 3, about 838 nT per A/m.
  return {scaled((h.xx + inside) * mx + h.xy * my + h.xz * mz),
          scaled(h.xy * mx + (h.yy + inside) * my + h.yz * mz),
          scaled(h.xz * mx + h.yz * my + (h.zz + inside) * mz)};
}

}  // namespace orvanta::prism
