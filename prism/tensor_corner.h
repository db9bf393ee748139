// Second derivatives of the Newtonian potential of a right rectangular prism in closed form
// (Nagy, Papp & Benedek 2000, J. Geodesy 74, 552-560, corrected 2002, J. Geodesy 76, 475): the
// corner terms whose signed sums give the gravity gradient tensor and, through Poisson's
// relation, the magnetic field of a uniformly magnetised prism.
//
// Frame and signs as in prism_corner.h: x, y, z are a corner's offsets from the station (corner
// minus station), z is depth growing downward, r = sqrt(x^2 + y^2 + z^2), and the signed sum S[]
// counts -1 for every lower coordinate of the corner. With V(P) the integral of dv / |Q - P|
// over the prism (the potential of a unit density divided by G), its derivatives with respect to
// the station's coordinates are
//
//     V_xx = -S[atan(y z / (x r))]      V_xy = S[ln(z + r)]
//     V_yy = -S[atan(z x / (y r))]      V_xz = S[ln(y + r)]
//     V_zz = -S[atan(x y / (z r))]      V_yz = S[ln(x + r)]
//
// and V_z = S[F] of prism_corner.h, so V_xz = d V_z / dx. The three arctangents of one corner add
// up to (pi/2) sgn(x) sgn(y) sgn(z), and the signed sum of that is the solid angle Omega under
// which the station sees the prism (4 pi inside, 0 outside): V_xx + V_yy + V_zz = -Omega is
// Poisson's equation inside and Laplace's outside.
#pragma once

#include <cmath>
#include <numbers>

#include "prism_corner.h"

namespace orvanta::prism {

// atan(p / q), where q is an offset times r and vanishes when the station lies in that node's
// plane. The limits from the two sides of the plane are +-pi/2 (0 when p is 0 too); the term
// takes their mean, 0. On a face of the prism, where a diagonal component jumps by 4 pi G rho,
// the component is then the mean of its values just outside and just inside; away from the
// prism both sides agree anyway. Like prism_corner.h's helpers it computes, then chooses.
template <class Real>
inline Real arctangent_mean_across(Real p, Real q) {
  using std::atan;
  const Real term = atan(p / q);
  return q == Real(0) ? Real(0) : term;
}

// (pi/2) sgn(x) sgn(y) sgn(z) with sgn(0) = 0: the sum of a corner's three arctangents under
// the rule above, also where an offset is 0. Its signed sum is the solid angle of the prism seen
// from the station, counted as the mean over the directions of approach: 4 pi inside, 2 pi on a
// face, pi on an edge, pi/2 at a corner, 0 outside.
template <class Real>
inline Real octant_angle(Real x, Real y, Real z) {
  const auto sign = [](Real v) { return Real(v > Real(0)) - Real(v < Real(0)); };
  return std::numbers::pi_v<Real> / 2 * sign(x) * sign(y) * sign(z);
}

// The corner terms of the second derivatives, and the octant angle.
enum class TensorTerm { atan_x, atan_y, atan_z, log_x, log_y, log_z, octant };
inline constexpr int kTensorTerms = 7;

// One corner term at offsets (x, y, z) with r = |(x, y, z)|. The logarithms keep
// log_of_r_plus's finite part straight behind the station: there the off-diagonal component
// that pairs the two offsets across that line (V_xy along a vertical edge) diverges
// logarithmically, and what the term returns is the value that splitting a prism along that
// line adds up to.
template <TensorTerm kTerm, class Real>
inline Real tensor_term(Real x, Real y, Real z, Real r) {
  if constexpr (kTerm == TensorTerm::atan_x) return arctangent_mean_across(y * z, x * r);
  if constexpr (kTerm == TensorTerm::atan_y) return arctangent_mean_across(z * x, y * r);
  if constexpr (kTerm == TensorTerm::atan_z) return arctangent_mean_across(x * y, z * r);
  if constexpr (kTerm == TensorTerm::log_x) return log_of_r_plus(x, r, y * y + z * z);
  if constexpr (kTerm == TensorTerm::log_y) return log_of_r_plus(y, r, x * x + z * z);
  if constexpr (kTerm == TensorTerm::log_z) return log_of_r_plus(z, r, x * x + y * y);
  if constexpr (kTerm == TensorTerm::octant) return octant_angle(x, y, z);
}

// The second derivatives of V and the solid angle, dimensionless (lengths cancel).
template <class Real>
struct PotentialHessian {
  Real xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0, solid_angle = 0;
};

// Signed sums over the eight corners of the prism [xa, xb] x [ya, yb] x [za, zb] seen from the
// station (xs, ys, zs).
template <class Real>
inline PotentialHessian<Real> prism_hessian(Real xs, Real ys, Real zs, Real xa, Real ya, Real za,
                                            Real xb, Real yb, Real zb) {
  using std::sqrt;
  const Real x[2] = {xa - xs, xb - xs};
  const Real y[2] = {ya - ys, yb - ys};
  const Real z[2] = {za - zs, zb - zs};
  PotentialHessian<Real> h;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const Real sign = (i + j + k) % 2 == 1 ? Real(1) : Real(-1);
        const Real a = x[i], b = y[j], c = z[k], r = sqrt(a * a + b * b + c * c);
        h.xx -= sign * tensor_term<TensorTerm::atan_x>(a, b, c, r);
        h.yy -= sign * tensor_term<TensorTerm::atan_y>(a, b, c, r);
        h.zz -= sign * tensor_term<TensorTerm::atan_z>(a, b, c, r);
        h.yz += sign * tensor_term<TensorTerm::log_x>(a, b, c, r);
        h.xz += sign * tensor_term<TensorTerm::log_y>(a, b, c, r);
        h.xy += sign * tensor_term<TensorTerm::log_z>(a, b, c, r);
        h.solid_angle += sign * tensor_term<TensorTerm::octant>(a, b, c, r);
      }
  return h;
}

}  // namespace orvanta::prism
