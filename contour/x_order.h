#pragma once

#include <vector>

#include "valued_point.h"

namespace orvanta::contour {

// Sorts by ascending x; points of equal x keep their order, and so do the points whose x is not
// a number, which go last. -0 and +0 are equal.
void sort_by_x(std::vector<ValuedPoint>& points);

}  // namespace orvanta::contour
