/*
 * Plots four quantities of the inversion's iterations in stacked panels and returns the finished
 * figure. For each series it collects the values, builds a vertical axis from them and draws the
 * panel, then moves one shared box down to the next. The first panel also gets the target line,
 * drawn with that panel's own axis. The box ends on the lowest panel, which carries the iteration
 * axis for all of them.
 */
#include "report/convergence_figure.h"

#include <functional>
#include <string>
#include <vector>

#include "common/format_text.h"
#include "report/figure_parts.h"

namespace orvanta::report {
namespace {

constexpr double kWidth = 560, kPanelHeight = 104, kPanelGap = 14, kTop = 30;
constexpr double kLeft = 78, kRight = 16, kBottom = 42;

// One panel's content. The logarithmic flag decides both the kind of axis and whether values that
// are not positive are skipped.
struct Series {
  std::string name;
  std::function<double(const inversion::IterationReport&)> value;
  Rgb colour;
  bool logarithmic;
};

void draw_panel(const Canvas& canvas, const Box& box, const ValueAxis& iterations,
                const ValueAxis& axis, const std::vector<double>& values, const Series& s) {
  draw_value_axis(canvas, axis, box, s.name);
  cairo_t* cr = canvas.cr();
  canvas.set_colour(s.colour);
  cairo_set_line_width(cr, 1.8);
  // False means the next point starts a new stretch of line. The test below also catches NaN,
  // which is not greater than zero. A point alone between two gaps gets no line, but the second
  // loop still marks it.
  bool drawing = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A value a logarithmic axis cannot show breaks the line instead of dropping to its floor.
    if (s.logarithmic && !(values[i] > 0)) {
      drawing = false;
      continue;
    }
    const double x = axis_x(iterations, box, double(i + 1)), y = axis_y(axis, box, values[i]);
    drawing ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    drawing = true;
  }
  cairo_stroke(cr);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (s.logarithmic && !(values[i] > 0)) continue;
    // Without a new sub-path cairo would join each circle to the one before it. The circles gather
    // in one path and are filled together.
    cairo_new_sub_path(cr);
    cairo_arc(cr, axis_x(iterations, box, double(i + 1)), axis_y(axis, box, values[i]), 2.6, 0,
              6.2832);
  }
  cairo_fill(cr);
  canvas.set_grey(0.15);
  canvas.rectangle_outline(box, 1);
}

}  // namespace

Figure convergence_figure(std::span<const inversion::IterationReport> history, double chi2_target) {
  using inversion::IterationReport;
  // The target line goes with the first entry, so χ²/N has to stay at the front.
  const std::vector<Series> series = {
      {"χ²/N", [](const IterationReport& r) { return r.chi2; }, {0.75, 0.12, 0.10}, true},
      {"φₘ", [](const IterationReport& r) { return r.phi_m; }, {0.12, 0.30, 0.70}, true},
      {"β", [](const IterationReport& r) { return r.beta; }, {0.20, 0.50, 0.22}, true},
      {"cells at a bound",
       [](const IterationReport& r) { return double(r.bounds_active); },
       {0.45, 0.25, 0.55},
       false},
  };
  // 30 + 416 + 42 + 42 = 530. The 4 and the 3 follow the number of series and must change with it.
  const double height = kTop + 4 * kPanelHeight + 3 * kPanelGap + kBottom;
  Canvas canvas{int(kWidth), int(height)};
  // Half a step of room at each end: ten iterations run from 0.5 to 10.5, which keeps the first
  // and last dots off the frame.
  const ValueAxis iterations{0.5, double(history.size()) + 0.5, false, true};

  Box box{kLeft, kTop, kWidth - kLeft - kRight, kPanelHeight};
  for (const Series& s : series) {
    std::vector<double> values;
    for (const auto& r : history) values.push_back(s.value(r));
    // A copy, so that the target widens the axis without being plotted as an iteration.
    std::vector<double> range = values;
    if (&s == &series.front()) range.push_back(chi2_target);
    const ValueAxis axis = s.logarithmic ? decade_axis(range) : count_axis(range);
    draw_panel(canvas, box, iterations, axis, values, s);
    if (&s == &series.front() && chi2_target > 0) {
      const double y = axis_y(axis, box, chi2_target);
      const double dash[] = {6, 4};
      cairo_set_dash(canvas.cr(), dash, 2, 0);
      canvas.set_grey(0.2);
      canvas.line(box.x, y, box.right(), y, 1.2);
      // The dash pattern stays in the context, so it is cleared before the next panel's strokes.
      cairo_set_dash(canvas.cr(), nullptr, 0, 0);
      canvas.text(common::format_text("target %g", chi2_target), box.right() - 4, y - 2, kTickSize,
                  Align::end, Align::end);
    }
    box.y += kPanelHeight + kPanelGap;
  }
  // Takes back the loop's last step, so that the box is the bottom panel again.
  box.y -= kPanelHeight + kPanelGap;
  if (history.empty()) {
    canvas.set_grey(0.3);
    canvas.text("no iteration finished", kWidth / 2, height / 2, kLabelSize, Align::middle,
                Align::middle);
  } else {
    draw_horizontal_axis(canvas, iterations, box, "iteration");
  }
  canvas.set_grey(0.1);
  canvas.text("Convergence", kLeft + (kWidth - kLeft - kRight) / 2, 8, kTitleSize, Align::middle,
              Align::start, 0, true);
  return canvas.finish();
}

}  // namespace orvanta::report
