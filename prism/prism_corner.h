// Vertical attraction of a right rectangular prism, closed form of Plouff (1976) as written by
// Nagy, Papp and Benedek (2000).
//
// Frame: x and y horizontal, z depth, growing downward. A corner term takes the corner's offset
// from the station (corner minus station). The vertical attraction of a unit-density prism is
//
//     gz = C * sum over the eight corners of  mu * F(x, y, z),
//     F(x, y, z) = z atan(x y / (z r)) - x ln(r + y) - y ln(r + x),
//
// with mu = -1 for every lower coordinate of the corner and +1 for every upper one, so that the
// lower-lower-lower corner counts -1. The sum is positive when the prism lies below the station,
// which is the downward pull of a positive density. C turns the sum into milligals (see
// prism_kernel.h); no unit conversion happens here.
#pragma once

#include <cmath>

namespace orvanta::prism {

// The helpers below compute every alternative and then choose one, without branches, so that a
// loop over grid nodes vectorises; the alternative not chosen may be infinite or NaN.

// ln(r + b), where rest2 = r^2 - b^2 is the sum of the squares of the other two offsets. For
// b < 0 the sum r + b cancels catastrophically when b is close to -r, so it is taken as
// rest2 / (r - b), which is the same number. Straight behind the station on the b axis (b < 0,
// rest2 == 0) the logarithm diverges as ln(rest2); the finite part that is left when that
// divergence is dropped is -ln(r - b) = -ln(-2b), in the unit of the lengths (km). At the
// station itself (r == 0) it is 0. A node's value is shared by every cell around it, so these
// choices cancel wherever the cells around a singular node are added up.
//
// The choice is made on the logarithm's argument in two steps: with both in one expression
// GCC takes the logarithm of each alternative, two vector calls where one is needed.
template <class Real>
inline Real log_of_r_plus(Real b, Real r, Real rest2) {
  using std::log;
  const Real ahead = r + b, behind = (rest2 == Real(0) ? Real(1) : rest2) / (r - b);
  const Real ahead_or_one = ahead == Real(0) ? Real(1) : ahead;  // 0 only where r == 0
  return log(b >= Real(0) ? ahead_or_one : behind);
}

// a * ln(r + b), where rest2 = r^2 - b^2. When a == 0 the term's limit is 0 (a ln|a| -> 0),
// which also covers the places where log_of_r_plus leaves a finite part: a corner straight
// ahead on the negative b axis, where a and rest2 are both zero, and the station itself.
template <class Real>
inline Real coefficient_times_log(Real a, Real b, Real r, Real rest2) {
  const Real term = a * log_of_r_plus(b, r, rest2);
  return a == Real(0) ? Real(0) : term;
}

// z * atan(x y / (z r)). In the plane of the station (z == 0) the arctangent stays within
// +-pi/2, so the product tends to 0 whatever x and y are; choosing 0 there avoids 0/0 at the
// corner itself.
template <class Real>
inline Real depth_times_atan(Real x, Real y, Real z, Real r) {
  using std::atan;
  const Real term = z * atan(x * y / (z * r));
  return z == Real(0) ? Real(0) : term;
}

// F(x, y, z) for one corner's offset from the station.
template <class Real>
inline Real corner_term(Real x, Real y, Real z) {
  using std::sqrt;
  const Real xx = x * x, yy = y * y, zz = z * z;
  const Real r = sqrt(xx + yy + zz);
  return depth_times_atan(x, y, z, r) - coefficient_times_log(x, y, r, xx + zz) -
         coefficient_times_log(y, x, r, yy + zz);
}

// Signed sum of the corner terms of the prism [xa, xb] x [ya, yb] x [za, zb] seen from
// (xs, ys, zs); multiplied by the scale constant it is the vertical attraction in mGal.
template <class Real>
inline Real prism_corner_sum(Real xs, Real ys, Real zs, Real xa, Real ya, Real za, Real xb, Real yb,
                             Real zb) {
  const Real x[2] = {xa - xs, xb - xs};
  const Real y[2] = {ya - ys, yb - ys};
  const Real z[2] = {za - zs, zb - zs};
  Real sum = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        const Real term = corner_term(x[i], y[j], z[k]);
        sum += ((i + j + k) % 2 == 1) ? term : -term;
      }
  return sum;
}

}  // namespace orvanta::prism
