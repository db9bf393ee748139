/*
 * Describes each datum as a scale and, for tensor kinds, seven weights of one bilinear form u^T
 * V'' v, which serves gradient components and magnetic rows alike.
 */
#include "row_kind.h"

#include <cmath>

#include "prism_gradient.h"

namespace orvanta::prism {
namespace {

// Weights of u^T (V'' + solid_angle_weight * Omega I) v (tensor_corner.h).
TensorWeights projection_weights(const Vector3& u, const Vector3& v, double solid_angle_weight) {
  TensorWeights w{};
  w[int(TensorTerm::atan_x)] = -u.x * v.x;
  w[int(TensorTerm::atan_y)] = -u.y * v.y;
  w[int(TensorTerm::atan_z)] = -u.z * v.z;
  // V'' is symmetric, so each logarithm gathers both products of its off-diagonal pair.
  w[int(TensorTerm::log_x)] = u.y * v.z + u.z * v.y;
  w[int(TensorTerm::log_y)] = u.x * v.z + u.z * v.x;
  w[int(TensorTerm::log_z)] = u.x * v.y + u.y * v.x;
  w[int(TensorTerm::octant)] = solid_angle_weight * dot(u, v);
  return w;
}

Vector3 axis(int i) { return {double(i == 0), double(i == 1), double(i == 2)}; }

}  // namespace

RowKind vertical_attraction_row(double scale) { return {VerticalAttraction{}, scale}; }

RowKind gravity_gradient_row(GradientComponent component) {
  // Upper triangle in the order of GradientComponent, which must match: xz is 2, so row 0 and
  // column 2, leaving only log_y with weight 1.
  constexpr int rows[] = {0, 0, 0, 1, 1, 2}, columns[] = {0, 1, 2, 1, 2, 2};
  const int c = int(component);
  return {projection_weights(axis(rows[c]), axis(columns[c]), 0), kGradientScale};
}

RowKind magnetic_row(const Vector3& along, const Vector3& magnetisation) {
  // `along` must be nonzero, as its length divides it.
  const double length = std::sqrt(dot(along, along));
  const Vector3 u{along.x / length, along.y / length, along.z / length};
  // Inside a cell the flux density gains mu0 M, which is (mu0 / 4 pi) Omega M.
  return {projection_weights(u, magnetisation, 1), kMagneticScale};
}

RowKind susceptibility_row(const Vector3& along, const Vector3& inducing) {
  // Magnetisation is linear in susceptibility, so the row is built for 1 and the cell's value
  // multiplies it later.
  return magnetic_row(along, induced_magnetisation(1, inducing));
}

}  // namespace orvanta::prism
