// What the entries of a sensitivity row (sensitivity.h) are: one datum at a station per unit of
// a cell's property, for every kind of datum the prism kernels give.
#pragma once

#include <array>
#include <variant>

#include "prism_magnetic.h"
#include "tensor_corner.h"

namespace orvanta::prism {

// The vertical attraction, whose node term is the corner term of prism_corner.h.
struct VerticalAttraction {};

// Weights of the corner terms of tensor_corner.h, indexed by TensorTerm: the datum is the
// row's scale times the sum over the terms of weight * (signed eight-corner sum of the term).
using TensorWeights = std::array<double, kTensorTerms>;

struct RowKind {
  std::variant<VerticalAttraction, TensorWeights> terms;
  double scale;  // the datum's unit per unit of the property
};

// gz in mGal per kg/m^3, with one of the constants of prism_kernel.h.
RowKind vertical_attraction_row(double scale);

enum class GradientComponent { xx, xy, xz, yy, yz, zz };

// One component of the gravity gradient tensor (prism_gradient.h), in Eotvos per kg/m^3.
RowKind gravity_gradient_row(GradientComponent component);

// The component along `along` (any length; normalised here) of the field B (prism_magnetic.h)
// of a magnetisation `magnetisation` (A/m) times the cell's property: bx, by or bz for an axis,
// the total-field anomaly for the inducing field's direction.
RowKind magnetic_row(const Vector3& along, const Vector3& magnetisation);

// The same per unit susceptibility (SI), in nT, for the magnetisation that the field `inducing`
// (nT) induces: M = chi F / mu0 (prism_magnetic.h).
RowKind susceptibility_row(const Vector3& along, const Vector3& inducing);

}  // namespace orvanta::prism
