/*
 * Widens the coordinates to long double before the station is subtracted, so the cancelling corner
 * terms keep their extra digits.
 */
#include "prism_corner.h"
#include "prism_kernel.h"

namespace orvanta::prism {

double prism_sum(double xs, double ys, double zs, double xa, double ya, double za, double xb,
                 double yb, double zb) {
  using Wide = long double;
  return static_cast<double>(prism_corner_sum<Wide>(xs, ys, zs, xa, ya, za, xb, yb, zb));
}

}  // namespace orvanta::prism
