// Stations that repeat or lie a hair apart, merged before the triangulation so that it never
// meets two vertices closer than rounding can separate.
#pragma once

#include <vector>

#include "valued_point.h"

namespace orvanta::contour {

// Merges points closer than sqrt(eps2) in the plane. The points come in ascending x, any whose
// x is not a number last; each point not merged yet takes in every later one within reach of
// it, averaging the values (average and not keep_first) or keeping its own. Points whose
// coordinates are not numbers are never merged; nothing is merged when eps2 is not positive.
std::vector<ValuedPoint> merge_near_duplicates(const std::vector<ValuedPoint>& sorted, double eps2,
                                               bool keep_first, bool average);

}  // namespace orvanta::contour
