#pragma once

namespace orvanta::contour {

// A station in the normalised frame of fl_isomesh: position and value.
struct ValuedPoint {
  double x, y, value;
};

}  // namespace orvanta::contour
