/*
 * Multiplies the unscaled corner sum by kScaleDesktop; swapping both faces of one axis flips the
 * sign.
 */
#include "prism_kernel.h"

double paralelepipedo_grav(double xs, double ys, double zs, double xa, double ya, double za,
                           double xb, double yb, double zb) {
  return orvanta::prism::prism_sum(xs, ys, zs, xa, ya, za, xb, yb, zb) *
         orvanta::prism::kScaleDesktop;
}
