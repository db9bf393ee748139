// Independent references for the gradient and magnetic kernels: derivatives of the vertical
// attraction's closed form, and volume integrals of the point-mass and point-dipole fields.
// Units and frame as the kernels': km, x east, y north, z down; Eotvos for 1 kg/m^3; nT for
// a magnetisation in A/m.
#pragma once

#include "box.h"
#include "cube_grid.h"
#include "prism_gradient.h"
#include "prism_magnetic.h"

namespace orvanta::prism::oracle {

// Distance from the station to the prism's surface, inside or outside.
double distance_to_surface(const Station& s, const Box& b);

// Five-point central differences of the attraction (prism_corner.h's closed form in long
// double, from the vertical attraction's constant), each horizontal attraction being the
// vertical one of the prism with its axes exchanged. The step is a thousandth of the distance to
// the surface, which must not be zero.
GradientTensor gradient_by_differences(const Station& s, const Box& b);

// Adaptive Gauss-Kronrod quadrature in long double over the prism's volume of the gradient of
// the point-mass field, G (3 d d^T - |d|^2 I) / |d|^5 with d from the station to the volume
// element. Stations outside the prism only.
GradientTensor gradient_by_quadrature(const Station& s, const Box& b);

// The same quadrature of the point-dipole field mu0 / (4 pi) (3 (m.e) e - m) / |d|^3, e the
// unit vector from the volume element to the station.
Vector3 magnetic_field_by_quadrature(const Station& s, const Box& b, const Vector3& m);

}  // namespace orvanta::prism::oracle
