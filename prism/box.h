// One right rectangular prism of a model, in the frame of prism_kernel.h: km, x east, y north,
// z depth growing downward.
#pragma once

namespace orvanta::prism {

// The corner (xa, ya, za) holds the smaller coordinate on every axis.
struct Box {
  double xa, ya, za, xb, yb, zb;
};

}  // namespace orvanta::prism
