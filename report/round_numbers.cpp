/*
 * Derives round steps from the tick routine and moves limits onto multiples of a step.
 */
#include "report/round_numbers.h"

#include <cmath>

#include "contour/round_ticks.h"

namespace orvanta::report {
namespace {

// Keeps 0.7 / 0.1 = 6.9999... on its multiple, as the tick labels do.
constexpr double kSlack = 1e-9;

}  // namespace

double round_step(double span, int most) {
  if (!(span > 0) || !std::isfinite(span) || most < 1) return 0;
  const auto ticks = contour::round_ticks(0, span, most + 1);
  // The gap between the first two ticks is the step; with fewer than two, the whole span serves.
  return ticks.size() >= 2 ? ticks[1].value - ticks[0].value : span;
}

double round_down(double v, double step) { return std::floor(v / step + kSlack) * step + 0.0; }

// Adding 0.0 turns -0 into 0: rounding -0.3 up by 1 would otherwise give -0.
double round_up(double v, double step) { return std::ceil(v / step - kSlack) * step + 0.0; }

}  // namespace orvanta::report
