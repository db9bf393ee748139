/*
 * Works out the numbers a figure is drawn with: the ground extent of a set of points, the box that
 * extent fills, and the limits and labels of value axes. decade_axis and count_axis fix an axis's
 * limits and its kind; axis_ticks and ValueAxis::fraction then follow the flags set there.
 */
#include "report/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "contour/round_ticks.h"
#include "report/round_numbers.h"

namespace orvanta::report {
namespace {

// "10⁻³": the exponent in Unicode superscripts.
std::string power_of_ten(int exponent) {
  static const char* const kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string text = "10";
  if (exponent < 0) text += "⁻";
  const std::string digits = std::to_string(std::abs(exponent));
  for (char d : digits) text += kDigits[d - '0'];
  return text;
}

}  // namespace

Extent points_extent(std::span<const double> x, std::span<const double> y, double margin) {
  // The limits start inverted, so the first finite point sets them and x0 > x1 holds at the end
  // only when there was none. Points from x 0 to 10, all at y 3, get a y range of 2.5 to 3.5
  // before the margin.
  Extent e{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    e.x0 = std::min(e.x0, x[i]), e.x1 = std::max(e.x1, x[i]);
    e.y0 = std::min(e.y0, y[i]), e.y1 = std::max(e.y1, y[i]);
  }
  if (e.x0 > e.x1) return {};
  const double longer = std::max(e.width(), e.height());
  const double least = longer > 0 ? longer / 10 : 1.0;
  const auto widen = [](double& lo, double& hi, double to) {
    const double add = std::max(0.0, to - (hi - lo)) / 2;
    lo -= add, hi += add;
  };
  widen(e.x0, e.x1, least);
  widen(e.y0, e.y1, least);
  const double pad = margin * std::max(e.width(), e.height());
  return {e.x0 - pad, e.x1 + pad, e.y0 - pad, e.y1 + pad};
}

Box equal_scale_box(const Extent& extent, const Box& room) {
  // A 4 by 2 km extent in a 200 by 200 room takes the smaller scale, 50, and gets a box 200 wide
  // and 100 high, set 50 below the room's top.
  const double scale = std::min(room.w / extent.width(), room.h / extent.height());
  const double w = extent.width() * scale, h = extent.height() * scale;
  return {room.x + (room.w - w) / 2, room.y + (room.h - h) / 2, w, h};
}

double ValueAxis::fraction(double v) const {
  if (logarithmic) {
    // Written as a negation so that NaN lands at 0 too.
    if (!(v > 0)) return 0;
    return std::clamp(std::log10(v / lo) / std::log10(hi / lo), 0.0, 1.0);
  }
  return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.5;
}

ValueAxis decade_axis(std::span<const double> values) {
  double lo = std::numeric_limits<double>::max(), hi = 0;
  for (double v : values)
    if (v > 0 && std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (hi == 0) return {1, 10, true};
  double first = std::floor(std::log10(lo)), last = std::ceil(std::log10(hi));
  // Equal ends, as when the only value is 100, would make fraction divide by log10(1) = 0; the
  // axis then runs from 100 to 1000.
  if (last <= first) last = first + 1;
  return {std::pow(10.0, first), std::pow(10.0, last), true};
}

ValueAxis count_axis(std::span<const double> values) {
  double lo = 0, hi = 0;
  for (double v : values)
    if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  hi = std::max(hi, lo + 5);
  // A step under 1 could put the limits between whole counts.
  const double step = std::max(1.0, round_step(hi - lo, 5));
  return {round_down(lo, step), round_up(hi, step), false, true};
}

std::vector<AxisTick> axis_ticks(const ValueAxis& axis, int most) {
  std::vector<AxisTick> ticks;
  if (axis.whole) {
    const double step = std::max(1.0, round_step(axis.hi - axis.lo, std::max(1, most - 1)));
    for (double v = round_up(axis.lo, step); v <= axis.hi; v += step)
      ticks.push_back({v, std::to_string(std::lround(v))});
    return ticks;
  }
  if (!axis.logarithmic) {
    for (const auto& t : contour::round_ticks(axis.lo, axis.hi, most))
      ticks.push_back({t.value, t.text});
    return ticks;
  }
  const int first = int(std::lround(std::log10(axis.lo)));
  const int last = int(std::lround(std::log10(axis.hi)));
  int every = 1;
  // A range of n decades holds at most n / step + 1 multiples of step. From 10⁻³ to 10⁹ with at
  // most 5 ticks, steps 1 and 2 allow 13 and 7, so 5 is taken and 10⁰ and 10⁵ are labelled.
  for (int step : {1, 2, 5, 10, 20, 50}) {
    every = step;
    if ((last - first) / step + 1 <= most) break;
  }
  for (int e = first; e <= last; ++e)
    if (e % every == 0) ticks.push_back({std::pow(10.0, e), power_of_ten(e)});
  return ticks;
}

}  // namespace orvanta::report
