// Magnetic field of one uniformly magnetised right rectangular prism (Bhattacharyya 1964,
// Geophysics 29, 517-531), here from Poisson's relation (Blakely 1995, Potential Theory in
// Gravity and Magnetic Applications): the field of a uniform magnetisation M is the gradient
// tensor of the same prism at uniform density, contracted with M,
//
//     B = (mu0 / (4 pi G rho)) (grad g) M        (B_i = mu0 / (4 pi G rho) sum_j g_ij M_j),
//
// with g_ij = d g_i / d x_j of prism_gradient.h, in the same frame: x east, y north, z down,
// lengths in km. The sign is + because g is the attraction (towards the mass) and the
// derivatives are taken at the station: a prism magnetised downward gives a downward field
// (bz > 0) straight above it. Inside the prism the kernel returns the flux density
// B = mu0 (H + M) that a magnetometer there would read, so the relation gains mu0 M there
// (and mu0 M / 2 on a face, the mean of both sides).
//
// Units: M in A/m, B in nT; mu0 = 4 pi 1e-7 T m/A (the SI value of 2019 differs by 5.5e-10
// relative), so mu0 / (4 pi) is 100 nT per A/m.
#pragma once

#include "box.h"
#include "cube_grid.h"

namespace orvanta::prism {

inline constexpr double kMagneticScale = 100.0;  // nT per A/m: mu0 / (4 pi) in nT m/A

// A vector in the frame above: x east, y north, z down.
struct Vector3 {
  double x, y, z;
};

double dot(const Vector3& a, const Vector3& b);

// The unit vector of a field of the given inclination (degrees, positive below the horizontal)
// and declination (degrees east of north).
Vector3 field_direction(double inclination_degrees, double declination_degrees);

// The magnetisation in A/m that a field `inducing` (nT) induces in a body of susceptibility
// `susceptibility` (SI): M = chi F / mu0. Induced only: no remanence and no self-demagnetisation,
// which is accurate for chi well below 0.1.
Vector3 induced_magnetisation(double susceptibility, const Vector3& inducing);

// The total-field anomaly in nT: the anomalous field projected on the inducing field's
// direction, the usual approximation for anomalies small beside the inducing field.
double total_field_anomaly(const Vector3& anomaly, const Vector3& inducing);

// The field in nT at station s of the prism with magnetisation M (A/m), evaluated in extended
// precision like prism_sum. Along an edge the field of a magnetisation across that edge is
// infinite; there the kernel returns prism_gradient.h's finite part.
Vector3 prism_magnetic_field(const Station& s, const Box& prism, const Vector3& magnetisation);

}  // namespace orvanta::prism
