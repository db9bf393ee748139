#include "gui/convergence_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanta::gui {

DecadeRange decade_range(std::span<const double> a, std::span<const double> b) {
  double lo = std::numeric_limits<double>::infinity(), hi = 0;
  for (const auto series : {a, b})
    for (double v : series)
      if (v > 0 && std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (hi == 0) return {};
  const double lo_exp = std::floor(std::log10(lo));
  const double hi_exp = std::max(std::ceil(std::log10(hi)), lo_exp + 1);
  return {std::pow(10.0, lo_exp), std::pow(10.0, hi_exp)};
}

double log_fraction(double v, const DecadeRange& range) {
  if (!(v > 0)) return 0;
  const double f = std::log10(v / range.lo) / std::log10(range.hi / range.lo);
  return std::clamp(f, 0.0, 1.0);
}

double iteration_fraction(int i, int n) {
  if (n <= 1) return 0.5;
  return double(std::clamp(i, 1, n) - 1) / double(n - 1);
}

}  // namespace orvanta::gui
