// Values typed into the window's fields held to each field's range. The toolkit's value inputs
// take any typed number (99999 grid lines, a height of 1e999) and its spinners any value set
// from code; beyond the range a grid would take hours and a height would make every density NaN.
#pragma once

#include <algorithm>
#include <cmath>

namespace orvanta::gui {

// The nearest value within [lo, hi] (in either order); text that was no number (NaN) gives the
// lower end.
inline double held_in_range(double value, double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  if (std::isnan(value)) return lo;
  return std::clamp(value, lo, hi);
}

// A field's value held to its range: any widget with value(), minimum() and maximum().
template <class Field>
double value_in_range(const Field& field) {
  return held_in_range(field.value(), field.minimum(), field.maximum());
}

}  // namespace orvanta::gui
