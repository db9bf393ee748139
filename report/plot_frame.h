// Where values land in a figure: boxes in the figure's units (CSS pixels, y down), maps at one
// scale in x and y with north up, and linear or logarithmic value axes.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvanta::report {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

// A horizontal extent in km: x east, y north.
struct Extent {
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

// The extent of the points widened by `margin` of its larger side on every side; points that
// share a position or a line get a square or a strip of 1 km (or of a tenth of their length).
Extent points_extent(std::span<const double> x, std::span<const double> y, double margin);

// The largest box of the extent's shape inside `room`, centred in it: a km as long north as
// east.
Box equal_scale_box(const Extent& extent, const Box& room);

// A map of an extent in a box of its shape: x grows to the right, y (north) upward.
class MapFrame {
 public:
  MapFrame(const Extent& extent, const Box& box) : extent_(extent), box_(box) {}
  double px(double x) const { return box_.x + (x - extent_.x0) / extent_.width() * box_.w; }
  double py(double y) const { return box_.bottom() - (y - extent_.y0) / extent_.height() * box_.h; }
  const Extent& extent() const { return extent_; }
  const Box& box() const { return box_; }

 private:
  Extent extent_;
  Box box_;
};

// A value axis from lo to hi, linear or in decades, and where a value falls along it from 0
// (lo) to 1 (hi).
struct ValueAxis {
  double lo = 0, hi = 1;
  bool logarithmic = false;
  bool whole = false;  // counts: ticks on whole numbers only
  double fraction(double v) const;
};

// Whole decades around the positive finite values (at least one decade); 1 to 10 without any.
ValueAxis decade_axis(std::span<const double> values);

// Counts from zero (or the smallest value, when below) to a round value at or above the
// largest, and at least to 5.
ValueAxis count_axis(std::span<const double> values);

struct AxisTick {
  double value;
  std::string text;
};

// Labelled values along an axis: round values on a linear one, powers of ten on a logarithmic
// one (every second or fifth decade when there are many), at most about `most` of them.
std::vector<AxisTick> axis_ticks(const ValueAxis& axis, int most);

}  // namespace orvanta::report
