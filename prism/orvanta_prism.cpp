/*
 * Multiplies the unscaled corner sum by kScaleBatch; g is written after every input is read, so it
 * may alias one.
 */
#include "prism_kernel.h"

void paralelepipedo_grav(const double& xs, const double& ys, const double& zs, const double& xa,
                         const double& ya, const double& za, const double& xb, const double& yb,
                         const double& zb, double& g) {
  g = orvanta::prism::prism_sum(xs, ys, zs, xa, ya, za, xb, yb, zb) * orvanta::prism::kScaleBatch;
}
