/*
 * Draws a map of one value per station with axes, title and colour bar. station_layout does the
 * work that depends on positions alone, the extent and the triangulation, so one layout can serve
 * several calls of data_map. With triangles, the values are interpolated into a pixel buffer that
 * is painted under small station dots; without them, each station becomes a larger symbol in its
 * value's colour. Values and stations are matched by index throughout.
 */
#include "report/data_maps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "contour/delaunay.h"
#include "report/figure_parts.h"

namespace orvanta::report {
namespace {

constexpr double kMapMaxWidth = 380, kMapMaxHeight = 420;
constexpr double kTop = 30, kBarGap = 18, kRightMargin = 8;
constexpr double kSymbolRadius = 4.5;

// Dots a fraction of the stations' mean spacing, so that dense surveys do not drown their map.
double dot_radius(const Box& map, std::size_t stations) {
  // Takes each station's share of the map as a square: 1600 stations on 400 by 400 are 10 apart
  // and get a radius of 1.2. Counting at least one station avoids dividing by zero.
  const double spacing = std::sqrt(map.w * map.h / double(std::max<std::size_t>(stations, 1)));
  return std::clamp(0.12 * spacing, 0.6, 2.0);
}

// Fills the pixels whose centres lie in a triangle with the colour of the value interpolated
// linearly between its corners (in value, then coloured, so the palette is followed exactly).
void fill_triangle(std::vector<std::uint32_t>& pixels, int width, int height,
                   const std::array<double, 3>& px, const std::array<double, 3>& py,
                   const std::array<double, 3>& value, const ColourScale& scale) {
  // Twice the signed area. The weights are divided by it with its sign, so corners may run either
  // way round. It is zero for corners in a line, which enclose no pixels.
  const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
  if (area == 0 || !std::isfinite(area)) return;
  // The bounding box is cut to the buffer, which keeps every index written below in range.
  const int x0 = std::max(0, int(std::floor(*std::min_element(px.begin(), px.end()))));
  const int x1 = std::min(width - 1, int(std::ceil(*std::max_element(px.begin(), px.end()))));
  const int y0 = std::max(0, int(std::floor(*std::min_element(py.begin(), py.end()))));
  const int y1 = std::min(height - 1, int(std::ceil(*std::max_element(py.begin(), py.end()))));
  // Pixels on a shared edge belong to both triangles; the tolerance keeps rounding from
  // leaving them to neither.
  constexpr double kEdge = -1e-9;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // Each weight is 1 at its own corner and 0 on the opposite side, and the three add up to 1.
      // Weights 0.5, 0.25, 0.25 on values 10, 20, 40 give 5 + 5 + 10 = 20.
      const double w0 = ((px[1] - cx) * (py[2] - cy) - (px[2] - cx) * (py[1] - cy)) / area;
      const double w1 = ((px[2] - cx) * (py[0] - cy) - (px[0] - cx) * (py[2] - cy)) / area;
      const double w2 = 1 - w0 - w1;
      if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          argb(scale.colour(w0 * value[0] + w1 * value[1] + w2 * value[2]));
    }
}

void fill_triangles(const Canvas& canvas, const MapFrame& frame, const StationLayout& layout,
                    std::span<const double> values, const ColourScale& scale) {
  const Box& box = frame.box();
  const int width = canvas.pixels(box.w), height = canvas.pixels(box.h);
  // Zero is transparent, so the white page shows wherever no triangle reaches.
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
  // Uses the rounded pixel counts rather than the canvas scale, because paint_pixels stretches
  // exactly this many pixels over the box.
  const double sx = width / box.w, sy = height / box.h;
  for (const auto& t : layout.triangles) {
    std::array<double, 3> px{}, py{}, value{};
    for (int c = 0; c < 3; ++c) {
      // The frame gives positions on the canvas; taking off the box's corner makes them relative
      // to the buffer.
      px[c] = (frame.px(layout.x[t[c]]) - box.x) * sx;
      py[c] = (frame.py(layout.y[t[c]]) - box.y) * sy;
      value[c] = values[t[c]];
    }
    fill_triangle(pixels, width, height, px, py, value, scale);
  }
  canvas.paint_pixels(box, width, height, pixels);
}

void mark_stations(const Canvas& canvas, const MapFrame& frame, const StationLayout& layout,
                   std::span<const double> values, const ColourScale& scale, bool symbols) {
  cairo_t* cr = canvas.cr();
  const double r = symbols ? kSymbolRadius : dot_radius(frame.box(), layout.x.size());
  for (std::size_t i = 0; i < layout.x.size(); ++i) {
    // Starts each circle apart from the last. Symbols are finished one by one, so later ones cover
    // earlier ones. Dots collect in a single path filled once after the loop, so overlapping dots
    // do not grow darker.
    cairo_new_sub_path(cr);
    cairo_arc(cr, frame.px(layout.x[i]), frame.py(layout.y[i]), r, 0, 2 * std::numbers::pi);
    if (!symbols) continue;
    canvas.set_colour(scale.colour(values[i]));
    // Keeps the path, which the outline below still needs.
    cairo_fill_preserve(cr);
    canvas.set_grey(0.1);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  if (symbols) return;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
  cairo_fill(cr);
}

}  // namespace

StationLayout station_layout(std::vector<double> x, std::vector<double> y) {
  StationLayout layout;
  layout.extent = points_extent(x, y, 0.03);
  if (x.size() >= 3) layout.triangles = contour::delaunay_triangulate(x, y, 0).triangles;
  // The vectors are moved only after the extent and the triangulation have read them.
  layout.x = std::move(x), layout.y = std::move(y);
  return layout;
}

Figure data_map(const StationLayout& layout, std::span<const double> values,
                const ColourScale& scale, const MapText& text) {
  const Box fitted = equal_scale_box(layout.extent, {0, 0, kMapMaxWidth, kMapMaxHeight});
  // Whole CSS pixels put the map's edges on the device pixel grid at whole scales.
  const Box map{kMapLeftRoom + 8, kTop, std::round(fitted.w), std::round(fitted.h)};
  // The right edge must clear both the colour bar and the title centred on the map: a title 300
  // wide over a map 200 wide reaches 50 past it.
  const double width = std::max(map.right() + kBarGap + colour_bar_room(scale, map.h),
                                map.x + map.w / 2 + text_width(text.title, kTitleSize, true) / 2) +
                       kRightMargin;
  const double height = map.bottom() + kMapBottomRoom + 6;
  Canvas canvas(int(std::ceil(width)), int(std::ceil(height)));
  const MapFrame frame(layout.extent, map);

  const bool symbols = layout.triangles.empty();
  // Triangles go first, since painted later they would cover the station marks and the axes.
  if (!symbols) fill_triangles(canvas, frame, layout, values, scale);
  mark_stations(canvas, frame, layout, values, scale, symbols);
  draw_map_axes(canvas, frame, {});
  canvas.set_grey(0.1);
  canvas.text(text.title, map.x + map.w / 2, 8, kTitleSize, Align::middle, Align::start, 0, true);
  draw_colour_bar(canvas, scale, {map.right() + kBarGap, map.y, kColourBarWidth, map.h},
                  text.bar_label);
  return canvas.finish();
}

}  // namespace orvanta::report
