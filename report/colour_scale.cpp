/*
 * Chooses limits and a palette for a set of values, and turns values into colours. The scale
 * builders look only at finite values when they set limits, and widen a range that has no width. A
 * ColourScale then maps a value to its fraction of the range, and interpolation between the
 * palette's stops gives the colour. model_scale picks the diverging or the sequential form by
 * where the values lie about the centre.
 */
#include "report/colour_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "report/round_numbers.h"

namespace orvanta::report {
namespace {

// viridis (van der Walt & Smith 2015) at nine even steps; linear between them it stays within
// a few levels of the full table.
constexpr std::array<std::array<int, 3>, 9> kViridis = {{{68, 1, 84},
                                                         {71, 44, 122},
                                                         {59, 81, 139},
                                                         {44, 113, 142},
                                                         {33, 144, 141},
                                                         {39, 173, 129},
                                                         {92, 200, 99},
                                                         {170, 220, 50},
                                                         {253, 231, 37}}};

// ColorBrewer RdBu of 11 classes (Brewer 2002), from blue to red.
constexpr std::array<std::array<int, 3>, 11> kBlueWhiteRed = {{{5, 48, 97},
                                                               {33, 102, 172},
                                                               {67, 147, 195},
                                                               {146, 197, 222},
                                                               {209, 229, 240},
                                                               {247, 247, 247},
                                                               {253, 219, 199},
                                                               {244, 165, 130},
                                                               {214, 96, 77},
                                                               {178, 24, 43},
                                                               {103, 0, 31}}};

// Finds the pair of stops around t and mixes them: with 9 stops, t = 0.3 gives at = 2.4, so 60 %
// of stop 2 and 40 % of stop 3. NaN takes the first stop.
template <std::size_t N>
Rgb interpolate(const std::array<std::array<int, 3>, N>& stops, double t) {
  const double at = (std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0)) * double(N - 1);
  // At t = 1 the cap selects the last pair with f = 1, instead of reading a stop past the end.
  const std::size_t i = std::min(std::size_t(at), N - 2);
  const double f = at - double(i);
  const auto& a = stops[i];
  const auto& b = stops[i + 1];
  return {((1 - f) * a[0] + f * b[0]) / 255, ((1 - f) * a[1] + f * b[1]) / 255,
          ((1 - f) * a[2] + f * b[2]) / 255};
}

// NaN would break the ordering that minmax_element and nth_element rely on, and an infinity would
// leave no usable limits.
std::vector<double> finite_values(std::span<const double> values) {
  std::vector<double> kept;
  kept.reserve(values.size());
  for (double v : values)
    if (std::isfinite(v)) kept.push_back(v);
  return kept;
}

// Round limits about [lo, hi], about eight steps apart; a range without width is widened by 5 %
// of its value (1 about zero), so that the bar still reads.
ColourScale rounded(double lo, double hi) {
  // A lone value of 200 becomes 190 to 210. The absolute value keeps the half width positive for
  // negative values.
  if (!(hi > lo)) {
    const double half = lo != 0 ? 0.05 * std::abs(lo) : 1.0;
    lo -= half, hi += half;
  }
  const double step = round_step(hi - lo, 8);
  return {round_down(lo, step), round_up(hi, step), Palette::sequential};
}

// Takes the unfiltered values: NaN compares false and sets nothing, while an infinity sets the
// flag on its side.
void flag_beyond(ColourScale& scale, std::span<const double> values) {
  for (double v : values) {
    scale.beyond_lo = scale.beyond_lo || v < scale.lo;
    scale.beyond_hi = scale.beyond_hi || v > scale.hi;
  }
}

}  // namespace

double ColourScale::fraction(double v) const {
  // A scale without width gives the middle of the palette rather than dividing by zero.
  return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.5;
}

Rgb ColourScale::colour(double v) const { return palette_colour(palette, fraction(v)); }

Rgb palette_colour(Palette palette, double fraction) {
  return palette == Palette::sequential ? interpolate(kViridis, fraction)
                                        : interpolate(kBlueWhiteRed, fraction);
}

ColourScale sequential_scale(std::span<const double> values) {
  const std::vector<double> v = finite_values(values);
  if (v.empty()) return {};
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return rounded(*lo, *hi);
}

ColourScale diverging_scale(std::span<const double> values, double centre, double share) {
  std::vector<double> departures = finite_values(values);
  for (double& d : departures) d = std::abs(d - centre);
  double reach = 0;
  if (!departures.empty()) {
    // The rank is rounded up and then made an index: a share of 0.75 of 10 departures gives 7.5,
    // rank 8, index 7. Holding the rank to at least 1 makes a share of 0 pick the smallest
    // departure.
    const auto at = std::size_t(std::ceil(std::clamp(share, 0.0, 1.0) * double(departures.size())));
    const auto nth =
        departures.begin() + std::ptrdiff_t(std::clamp<std::size_t>(at, 1, departures.size()) - 1);
    // Puts the value that sorting would place at nth there, without sorting the rest.
    std::nth_element(departures.begin(), nth, departures.end());
    reach = *nth;
    // A quantile of zero with larger departures beyond it would draw them all at the ends.
    if (reach == 0) reach = *std::max_element(departures.begin(), departures.end());
  }
  // The reach is still zero when there are no finite values or all equal the centre. A centre of 2
  // then gets 0.1 to each side.
  if (!(reach > 0)) reach = centre != 0 ? 0.05 * std::abs(centre) : 1.0;
  // Rounds the distance, not the two ends, so that the centre stays exactly in the middle of the
  // palette.
  const double limit = round_up(reach, round_step(reach, 4));
  ColourScale scale{centre - limit, centre + limit, Palette::diverging};
  flag_beyond(scale, values);
  return scale;
}

ColourScale model_scale(std::span<const double> values, double centre) {
  const std::vector<double> v = finite_values(values);
  if (v.empty()) return rounded(centre, centre);
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  // Both comparisons are strict: values from 0 to 5 about 0 stay sequential, while -1 to 5
  // diverge.
  if (*lo<centre&& * hi> centre) return diverging_scale(v, centre);
  // Stretches the range to take in the centre: values 3 to 7 about 2 span 2 to 7 before rounding.
  return rounded(std::min(*lo, centre), std::max(*hi, centre));
}

}  // namespace orvanta::report
