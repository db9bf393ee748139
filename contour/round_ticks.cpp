/*
 * Picks tick values for a numeric range and the text that goes with them. round_ticks tries ever
 * larger steps until few enough multiples fall in the range; fitting_ticks calls it with falling
 * tick limits until the measured labels fit the bar. The search and the final loop share
 * first_multiple and last_multiple, so the count tested matches the ticks produced.
 */
#include "round_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvanta::contour {

namespace {

std::string label(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Multiples of step from first to last; the slack keeps 0.7 / 0.1 = 6.9999... a multiple.
constexpr double kSlack = 1e-9;
double first_multiple(double lo, double step) { return std::ceil(lo / step - kSlack); }
double last_multiple(double hi, double step) { return std::floor(hi / step + kSlack); }

double count_on(double lo, double hi, double step) {
  return last_multiple(hi, step) - first_multiple(lo, step) + 1;
}

}  // namespace

std::vector<Tick> round_ticks(double lo, double hi, int max_ticks) {
  if (!std::isfinite(lo)) return {};
  if (!std::isfinite(hi) || !(hi > lo) || max_ticks < 2)
    return {{lo, label(lo, lo == std::round(lo) ? 0 : 1)}};
  // The search starts too fine on purpose. For 0 to 10 with at most 5 ticks it begins at 0.1; step
  // 2 still gives 6 multiples and step 5 gives 3, so the ticks are 0, 5 and 10.
  double power = std::pow(10.0, std::floor(std::log10((hi - lo) / max_ticks)) - 1);
  double step = power;
  for (int m = 0; count_on(lo, hi, step) > max_ticks; ++m) {
    static constexpr double kMantissas[] = {1, 2, 5};
    if (m == 3) m = 0, power *= 10;
    step = kMantissas[m] * power;
  }
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  std::vector<Tick> ticks;
  for (double k = first_multiple(lo, step); k <= last_multiple(hi, step); ++k) {
    const double v = k * step + 0.0;  // never a negative zero
    ticks.push_back({v, label(v, decimals)});
  }
  return ticks;
}

std::vector<Tick> fitting_ticks(double lo, double hi, double bar_px,
                                const std::function<double(const std::string&)>& text_width,
                                double gap_px) {
  for (int n = 8; n >= 2; --n) {
    std::vector<Tick> ticks = round_ticks(lo, hi, n);
    // Returning here also keeps a range of zero width from reaching the division by hi - lo.
    if (ticks.size() < 2) return ticks;
    const double spacing = (ticks[1].value - ticks[0].value) / (hi - lo) * bar_px;
    double widest = 0;
    for (const Tick& t : ticks) widest = std::max(widest, text_width(t.text));
    if (widest + gap_px <= spacing) return ticks;
  }
  std::vector<Tick> one = round_ticks(lo, hi, 2);
  one.resize(std::min<std::size_t>(one.size(), 1));
  return one;
}

}  // namespace orvanta::contour
