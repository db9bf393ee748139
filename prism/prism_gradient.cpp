/*
 * Scales one prism's long double Hessian to Eotvos.
 */
#include "prism_gradient.h"

#include "tensor_corner.h"

namespace orvanta::prism {

GradientTensor prism_gravity_gradient(const Station& s, const Box& p) {
  using Wide = long double;
  const auto h = prism_hessian<Wide>(s.x, s.y, s.z, p.xa, p.ya, p.za, p.xb, p.yb, p.zb);
  // Narrowing to double waits until after the scaling, so the corner sums and the product keep
  // extended precision.
  const auto scaled = [](Wide v) { return static_cast<double>(v * kGradientScale); };
  return {scaled(h.xx), scaled(h.xy), scaled(h.xz), scaled(h.yy), scaled(h.yz), scaled(h.zz)};
}

}  // namespace orvanta::prism
