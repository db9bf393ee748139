/*
 * Draws a histogram and the normal curve on one shared pair of axes in a picture of fixed size.
 * The count axis is fitted to both the bars and the curve before anything is drawn. Later layers
 * cover earlier ones: grid lines, bars, curve, frame with the horizontal axis, then legend and
 * title.
 */
#include "report/histogram_figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/format_text.h"
#include "report/figure_parts.h"

namespace orvanta::report {
namespace {

constexpr Rgb kBars{0.55, 0.68, 0.82};
constexpr Rgb kNormal{0.70, 0.10, 0.12};
constexpr int kCurveSteps = 240;
constexpr double kWidth = 500, kHeight = 330;
// The box ends at x = 476 and y = 274, which leaves 56 pixels below it for tick values and the
// axis name.
const Box kPlot{66, 34, 410, 240};

// Paints no background of its own, so it relies on the headroom that histogram_figure adds to the
// count axis.
void legend(const Canvas& canvas, const Box& plot, const Histogram& h) {
  const double x = plot.right() - 150, y = plot.y + 12;
  canvas.set_colour(kBars);
  cairo_rectangle(canvas.cr(), x, y - 5, 18, 10);
  cairo_fill(canvas.cr());
  canvas.set_grey(0.1);
  canvas.text("stations", x + 24, y, kTickSize, Align::start, Align::middle);
  canvas.set_colour(kNormal);
  canvas.line(x, y + 18, x + 18, y + 18, 2);
  canvas.set_grey(0.1);
  canvas.text("unit normal", x + 24, y + 18, kTickSize, Align::start, Align::middle);
  // A mean that rounds to zero is shown as 0.00, not -0.00.
  const double mean = std::abs(h.mean) < 0.005 ? 0.0 : h.mean;
  canvas.text(common::format_text("mean %.2f, std %.2f", mean, h.deviation), x, y + 38, kTickSize,
              Align::start, Align::middle);
}

}  // namespace

Figure histogram_figure(const Histogram& h) {
  Canvas canvas{int(kWidth), int(kHeight)};
  const ValueAxis across{h.lo, h.hi()};
  std::vector<double> heights(h.counts.begin(), h.counts.end());
  // Room above the tallest bar or the curve's peak for the legend to stay clear of them.
  heights.push_back(1.1 * h.normal_count(0));
  // The entry just added counts too: with a tallest bar of 100 and a curve peak of 120, the list
  // gains 132 and then 145.2. That entry also means the list is not empty here, so the result can
  // be dereferenced.
  heights.push_back(1.1 * *std::max_element(heights.begin(), heights.end()));
  const ValueAxis up = count_axis(heights);
  draw_value_axis(canvas, up, kPlot, "stations per bin");

  cairo_t* cr = canvas.cr();
  for (std::size_t i = 0; i < h.counts.size(); ++i) {
    // An empty bin would otherwise leave an outline along the baseline.
    if (h.counts[i] == 0) continue;
    const double left = axis_x(across, kPlot, h.lo + double(i) * h.width);
    // The same expression gives the next bar's left edge, so neighbouring bars meet without a gap.
    const double right = axis_x(across, kPlot, h.lo + double(i + 1) * h.width);
    const double top = axis_y(up, kPlot, h.counts[i]);
    cairo_rectangle(cr, left, top, right - left, kPlot.bottom() - top);
    canvas.set_colour(kBars);
    // Keeps the path, so that the same rectangle can be outlined afterwards.
    cairo_fill_preserve(cr);
    canvas.set_grey(0.35);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }

  canvas.set_colour(kNormal);
  cairo_set_line_width(cr, 2);
  for (int s = 0; s <= kCurveSteps; ++s) {
    // The product is a double before the division, so no step is lost to integer division; the 241
    // points include both ends.
    const double x = h.lo + (h.hi() - h.lo) * s / kCurveSteps;
    const double px = axis_x(across, kPlot, x), py = axis_y(up, kPlot, h.normal_count(x));
    s == 0 ? cairo_move_to(cr, px, py) : cairo_line_to(cr, px, py);
  }
  cairo_stroke(cr);

  canvas.set_grey(0.15);
  canvas.rectangle_outline(kPlot, 1);
  draw_horizontal_axis(canvas, across, kPlot, "normalised residual (observed − predicted) / σ");
  legend(canvas, kPlot, h);
  canvas.set_grey(0.1);
  canvas.text("Normalised residuals", kPlot.x + kPlot.w / 2, 8, kTitleSize, Align::middle,
              Align::start, 0, true);
  return canvas.finish();
}

}  // namespace orvanta::report
