// The pieces every figure of the report shares: colour bars, map axes in km and value axes of
// charts, in one style (sizes in CSS pixels).
#pragma once

#include <string>

#include "report/canvas.h"
#include "report/colour_scale.h"
#include "report/plot_frame.h"

namespace orvanta::report {

inline constexpr double kTitleSize = 14;
inline constexpr double kLabelSize = 12;
inline constexpr double kTickSize = 11;
inline constexpr double kTickLength = 4;

// A vertical bar with round values on its right and `label` (the quantity and its unit) turned
// along its right side; triangles at an end where values lie beyond it.
void draw_colour_bar(const Canvas& canvas, const ColourScale& scale, const Box& bar,
                     const std::string& label);

inline constexpr double kColourBarWidth = 14;

// The width a vertical colour bar of `height` takes with its values and its label.
double colour_bar_room(const ColourScale& scale, double height);

struct MapLabels {
  bool x = true, y = true;  // tick values and axis names below and left
  std::string x_name = "x (km, east)", y_name = "y (km, north)";
  // The vertical axis holds elevations (minus depths) and is labelled with depths, downward.
  bool depth = false;
};

// A frame around the map with ticks outward at round km on every side and, where asked, their
// values and the axis names.
void draw_map_axes(const Canvas& canvas, const MapFrame& frame, const MapLabels& labels);

// Room the map axes take left of and below the frame when labelled.
inline constexpr double kMapLeftRoom = 54;
inline constexpr double kMapBottomRoom = 40;

// A chart's vertical value axis along the left of `box`: ticks and faint grid lines across,
// tick values and the turned `name`.
void draw_value_axis(const Canvas& canvas, const ValueAxis& axis, const Box& box,
                     const std::string& name);

// A chart's horizontal value axis along the bottom of `box`: ticks, their values and `name`.
void draw_horizontal_axis(const Canvas& canvas, const ValueAxis& axis, const Box& box,
                          const std::string& name);

// Where v lies horizontally in `box` on `axis`.
inline double axis_x(const ValueAxis& axis, const Box& box, double v) {
  return box.x + axis.fraction(v) * box.w;
}

// Where v lies vertically in `box` on `axis`.
inline double axis_y(const ValueAxis& axis, const Box& box, double v) {
  return box.bottom() - axis.fraction(v) * box.h;
}

}  // namespace orvanta::report
