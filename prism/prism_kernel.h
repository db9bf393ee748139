// Vertical gravity attraction of one right rectangular prism of unit density.
//
// Frame: x and y horizontal, z depth growing downward (the ground is z = 0, a station above it
// has z < 0). Lengths in kilometres, density in kg/m^3, result in milligals; the result is
// positive when a positive density lies below the station. The corner passed first must hold the
// smaller coordinate on every axis.
//
// Scale: G = 6.6742e-11 m^3 kg^-1 s^-2. A density of 1 kg/m^3 over lengths in km gives
// G * 1e3 m/s^2 = G * 1e8 mGal, so the constant is G * 1e8.
#pragma once

namespace orvanta::prism {

// G * 1e8, the decimal 0.0066742: the constant of the desktop program.
inline constexpr double kScaleDesktop = 0.0066742;

// G rounded to single precision before the factor 1e8: the constant of the batch program. It
// differs from kScaleDesktop in the eighth significant digit.
inline constexpr double kScaleBatch = static_cast<double>(6.6742e-11f) * 1e8;

// Unscaled sum of the corner terms, evaluated in extended precision so that thin or distant
// prisms keep their significant digits; multiply by a scale constant for milligals.
double prism_sum(double xs, double ys, double zs, double xa, double ya, double za, double xb,
                 double yb, double zb);

}  // namespace orvanta::prism

// Attraction in mGal at station (xs, ys, zs) of the unit-density prism with corners
// (xa, ya, za) and (xb, yb, zb), with the desktop program's constant.
double paralelepipedo_grav(double xs, double ys, double zs, double xa, double ya, double za,
                           double xb, double yb, double zb);

// The batch program's form: the same attraction with the batch constant, stored in g.
void paralelepipedo_grav(const double& xs, const double& ys, const double& zs, const double& xa,
                         const double& ya, const double& za, const double& xb, const double& yb,
                         const double& zb, double& g);
