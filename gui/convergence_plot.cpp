#include "convergence_plot.h"

#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>

#include "gui/convergence_axes.h"

namespace {

constexpr Fl_Color kChi2Colour = FL_RED, kPhiMColour = FL_BLUE;
constexpr int kMargin = 3, kLabelWidth = 24;

}  // namespace

ConvergencePlot::ConvergencePlot(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_THIN_DOWN_BOX);
  color(FL_WHITE);
  tooltip("convergência: qui²/N (vermelho) e phi_m (azul) por iteração, escala logarítmica");
}

void ConvergencePlot::show_history(
    const std::vector<orvanta::inversion::IterationReport>& history) {
  chi2_.clear();
  phi_m_.clear();
  for (const auto& report : history) {
    chi2_.push_back(report.chi2);
    phi_m_.push_back(report.phi_m);
  }
  redraw();
}

void ConvergencePlot::draw() {
  draw_box();
  fl_font(FL_HELVETICA, 8);
  if (chi2_.empty()) {
    fl_color(FL_DARK3);
    fl_draw("convergência", x(), y(), w(), h(), FL_ALIGN_CENTER);
    return;
  }
  const auto range = orvanta::gui::decade_range(chi2_, phi_m_);
  const int left = x() + kLabelWidth, right = x() + w() - kMargin;
  const int top = y() + kMargin + 4, bottom = y() + h() - kMargin - 4;
  char text[16];
  fl_color(FL_DARK3);
  std::snprintf(text, sizeof text, "%.0e", range.hi);
  fl_draw(text, x() + 2, top + 3);
  std::snprintf(text, sizeof text, "%.0e", range.lo);
  fl_draw(text, x() + 2, bottom + 3);
  fl_line(left, top, left, bottom, right, bottom);
  const int n = int(chi2_.size());
  const auto curve = [&](const std::vector<double>& values, Fl_Color colour) {
    fl_color(colour);
    fl_line_style(FL_SOLID, 2);
    int px = 0, py = 0;
    for (int i = 0; i < n; ++i) {
      const double fx = orvanta::gui::iteration_fraction(i + 1, n);
      const double fy = orvanta::gui::log_fraction(values[std::size_t(i)], range);
      const int qx = left + int(std::lround(fx * (right - left)));
      const int qy = bottom - int(std::lround(fy * (bottom - top)));
      if (i > 0) fl_line(px, py, qx, qy);
      // A run of one iteration still shows its point.
      fl_rectf(qx - 1, qy - 1, 3, 3);
      px = qx, py = qy;
    }
    fl_line_style(0);
  };
  curve(chi2_, kChi2Colour);
  curve(phi_m_, kPhiMColour);
}
