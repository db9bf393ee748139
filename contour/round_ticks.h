// Legend numbers a reader takes in at a glance: a few round values (1, 2 or 5 times a power of
// ten apart) with just the decimals their step needs, spaced so that no two labels touch.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvanta::contour {

struct Tick {
  double value;
  std::string text;
};

// The multiples of the smallest round step that leaves at most max_ticks of them in [lo, hi].
// A range without width (or not finite) gives lo alone; no range at all gives nothing.
std::vector<Tick> round_ticks(double lo, double hi, int max_ticks);

// The most round ticks, up to 8, whose labels, measured by text_width in pixels, fit between
// their neighbours with a gap of gap_px on a bar of bar_px pixels spanning [lo, hi]; on a bar
// too short for two, the first round value alone.
std::vector<Tick> fitting_ticks(double lo, double hi, double bar_px,
                                const std::function<double(const std::string&)>& text_width,
                                double gap_px = 8);

}  // namespace orvanta::contour
