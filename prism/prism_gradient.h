// Gravity gradient tensor of one right rectangular prism of uniform density (tensor_corner.h).
//
// Frame: x east, y north, z depth growing downward; lengths in km. The components are the
// derivatives of the attraction g = (gx, gy, gz) with respect to the station's coordinates, with
// gz positive when a positive mass lies below (prism_kernel.h): g_ij = d g_i / d x_j, so that
// gxz = d gz / dx and gzz is positive straight above an excess mass. Units: Eotvos
// (1 E = 1e-9 s^-2) for a density of 1 kg/m^3.
//
// Scale: G * rho times a dimensionless sum, whatever the unit of length, so the constant is
// G * 1e9 with the G of the desktop constant, 6.6742e-11 m^3 kg^-1 s^-2.
//
// Outside the prism gxx + gyy + gzz = 0; inside it is -4 pi G rho. On the prism's surface the
// diagonal components take the mean of their limits from the two sides (the trace is then
// -G rho times the solid angle: 2 pi on a face, pi on an edge, pi/2 at a corner). Along an edge
// the component pairing the two directions across it (gxy on a vertical edge) is infinite; the
// kernel returns the finite part described in prism_corner.h's log_of_r_plus, so that prisms
// split through the station still add up to the whole.
#pragma once

#include "box.h"
#include "cube_grid.h"

namespace orvanta::prism {

inline constexpr double kGradientScale = 6.6742e-11 * 1e9;  // E per kg/m^3

struct GradientTensor {
  double xx, xy, xz, yy, yz, zz;
};

// The tensor in Eotvos at station s of the prism of density 1 kg/m^3, evaluated in extended
// precision like prism_sum.
GradientTensor prism_gravity_gradient(const Station& s, const Box& prism);

}  // namespace orvanta::prism
