/*
 * Draws colour bars, map axes and chart axes onto a canvas that the caller has already sized. Each
 * axis takes its round tick values, turns them into pixels through the frame or axis it is given,
 * and draws marks and values; a vertical axis name is then placed beyond the widest value. The
 * room a colour bar needs and the bar itself come from the same helpers for ramp, ticks and text
 * width, so a figure can size its canvas first and draw later. Colour and line width are canvas
 * state that these functions leave changed.
 */
#include "report/figure_parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/round_ticks.h"

namespace orvanta::report {
namespace {

// A double, so that the divisions by it below are not integer divisions; the slice loop casts it
// back for its count.
constexpr double kBarSlices = 256;
constexpr double kLineWidth = 1;
constexpr double kLabelGap = 3;
// Stacked labels need the font's line height and a little air between them.
constexpr double kStackedLabel = kTickSize * 1.4;

// Only builds the path, so the caller sets the colour and fills it. The tip may lie above or below
// the base.
void triangle(const Canvas& canvas, double x, double w, double base, double tip) {
  cairo_t* cr = canvas.cr();
  cairo_move_to(cr, x, base);
  cairo_line_to(cr, x + w, base);
  cairo_line_to(cr, x + w / 2, tip);
  cairo_close_path(cr);
}

// A value as printed, with a true minus sign rather than a hyphen.
std::string shown(const std::string& value) {
  // The true minus takes more bytes than the hyphen and may differ in width, so text is measured
  // after this change. The test for empty text guards front().
  return !value.empty() && value.front() == '-' ? "−" + value.substr(1) : value;
}

// The part of a bar that the colours span: the triangles for values beyond take the ends.
Box ramp_of(const ColourScale& scale, const Box& bar) {
  // A cap is as high as the bar is wide: a bar 14 wide and 360 high with both caps has a ramp 332
  // high that starts 14 below the top. The bar must be higher than its caps.
  const double cap = bar.w;
  return {bar.x, bar.y + (scale.beyond_hi ? cap : 0), bar.w,
          bar.h - (scale.beyond_hi ? cap : 0) - (scale.beyond_lo ? cap : 0)};
}

// Fits ticks to the ramp rather than the whole bar, because the caps have no scale of their own.
// Labels stand one above the other, so each counts 15.4 pixels whatever its text.
std::vector<contour::Tick> bar_ticks(const ColourScale& scale, const Box& ramp) {
  return contour::fitting_ticks(
      scale.lo, scale.hi, ramp.h, [](const std::string&) { return kStackedLabel; }, 2);
}

double widest_tick(const std::vector<contour::Tick>& ticks) {
  double widest = 0;
  for (const auto& t : ticks) widest = std::max(widest, text_width(shown(t.text), kTickSize));
  return widest;
}

}  // namespace

// The bar can sit at the origin because only its size matters here. The result holds for a bar
// drawn at this same height: another height may get other ticks, with another widest value.
double colour_bar_room(const ColourScale& scale, double height) {
  const Box bar{0, 0, kColourBarWidth, height};
  // With a widest value of 20 pixels the sum is 14 + 4 + 6 + 20 + 2 + 15 = 61.
  const double widest = widest_tick(bar_ticks(scale, ramp_of(scale, bar)));
  // The label is turned along the bar: it takes one line of its font across.
  return kColourBarWidth + kTickLength + 2 * kLabelGap + widest + 2 + kLabelSize * 1.25;
}

void draw_colour_bar(const Canvas& canvas, const ColourScale& scale, const Box& bar,
                     const std::string& label) {
  cairo_t* cr = canvas.cr();
  const Box ramp = ramp_of(scale, bar);
  const double slice = ramp.h / kBarSlices;
  // Slices stack from the bottom up, and each takes the colour at its middle, so the first is
  // sampled at 0.5/256 and the last at 255.5/256.
  for (int i = 0; i < int(kBarSlices); ++i) {
    canvas.set_colour(palette_colour(scale.palette, (i + 0.5) / kBarSlices));
    // A hair of overlap so that no background shows between slices.
    cairo_rectangle(cr, ramp.x, ramp.bottom() - (i + 1) * slice, ramp.w, slice + 0.3);
    cairo_fill(cr);
  }
  canvas.set_grey(0.15);
  cairo_set_line_width(cr, kLineWidth);
  // One closed outline runs clockwise from the ramp's top left corner and detours to a cap's tip
  // where there is one; otherwise that edge is straight.
  cairo_move_to(cr, ramp.x, ramp.y);
  if (scale.beyond_hi) {
    cairo_line_to(cr, ramp.x + ramp.w / 2, bar.y);
  }
  cairo_line_to(cr, ramp.right(), ramp.y);
  cairo_line_to(cr, ramp.right(), ramp.bottom());
  if (scale.beyond_lo) cairo_line_to(cr, ramp.x + ramp.w / 2, bar.bottom());
  cairo_line_to(cr, ramp.x, ramp.bottom());
  cairo_close_path(cr);
  cairo_stroke(cr);
  // The caps take the palette's very ends, 1 above and 0 below.
  if (scale.beyond_hi) {
    canvas.set_colour(palette_colour(scale.palette, 1));
    triangle(canvas, ramp.x, ramp.w, ramp.y, bar.y);
    cairo_fill(cr);
  }
  if (scale.beyond_lo) {
    canvas.set_colour(palette_colour(scale.palette, 0));
    triangle(canvas, ramp.x, ramp.w, ramp.bottom(), bar.bottom());
    cairo_fill(cr);
  }

  canvas.set_grey(0.1);
  const auto ticks = bar_ticks(scale, ramp);
  for (const auto& t : ticks) {
    // Canvas y grows downward, so a fraction of 0 lands on the ramp's bottom and 1 on its top.
    const double y = ramp.bottom() - scale.fraction(t.value) * ramp.h;
    canvas.line(ramp.right(), y, ramp.right() + kTickLength, y, kLineWidth);
    canvas.text(shown(t.text), ramp.right() + kTickLength + kLabelGap, y, kTickSize, Align::start,
                Align::middle);
  }
  // This offset must stay in step with the sum in colour_bar_room, or the label leaves the room
  // reserved for it.
  const double widest = widest_tick(ticks);
  canvas.text(label, ramp.right() + kTickLength + 2 * kLabelGap + widest + 2, ramp.y + ramp.h / 2,
              kLabelSize, Align::middle, Align::start, 90);
}

void draw_map_axes(const Canvas& canvas, const MapFrame& frame, const MapLabels& labels) {
  const Box& box = frame.box();
  const Extent& e = frame.extent();
  canvas.set_grey(0.15);
  canvas.rectangle_outline(box, kLineWidth);
  const auto width_of = [&](const std::string& s) { return canvas.text_width(s, kTickSize); };
  // Values along x stand side by side, so their widths limit how many fit; up the side it is their
  // height.
  for (const auto& t : contour::fitting_ticks(e.x0, e.x1, box.w, width_of, 10)) {
    const double x = frame.px(t.value);
    canvas.line(x, box.bottom(), x, box.bottom() + kTickLength, kLineWidth);
    canvas.line(x, box.y, x, box.y - kTickLength, kLineWidth);
    if (labels.x)
      canvas.text(shown(t.text), x, box.bottom() + kTickLength + 1, kTickSize, Align::middle,
                  Align::start);
  }
  const auto height_of = [](const std::string&) { return kStackedLabel; };
  double widest = 0;
  for (const auto& t : contour::fitting_ticks(e.y0, e.y1, box.h, height_of, 2)) {
    const double y = frame.py(t.value);
    canvas.line(box.x, y, box.x - kTickLength, y, kLineWidth);
    canvas.line(box.right(), y, box.right() + kTickLength, y, kLineWidth);
    if (labels.y) {
      // With depth set, an elevation of -5 is labelled 5. The tick's text must not be empty, since
      // front() reads it.
      const std::string text =
          labels.depth && t.text.front() == '-' ? t.text.substr(1) : shown(t.text);
      canvas.text(text, box.x - kTickLength - kLabelGap, y, kTickSize, Align::end, Align::middle);
      widest = std::max(widest, width_of(text));
    }
  }
  // The name starts 4 + 11 + 6 = 21 pixels below the frame, and its 12 pixel font stays within
  // kMapBottomRoom.
  if (labels.x)
    canvas.text(labels.x_name, box.x + box.w / 2, box.bottom() + kTickLength + kTickSize + 6,
                kLabelSize, Align::middle, Align::start);
  if (labels.y)
    canvas.text(labels.y_name, box.x - kTickLength - 2 * kLabelGap - widest - 2, box.y + box.h / 2,
                kLabelSize, Align::middle, Align::end, 90);
}

void draw_value_axis(const Canvas& canvas, const ValueAxis& axis, const Box& box,
                     const std::string& name) {
  // Allows 21.4 pixels per tick, so a box 240 high gets at most 11; the floor of 2 keeps a very
  // low box from asking for none.
  const int most = std::max(2, int(box.h / (kStackedLabel + 6)));
  double widest = 0;
  for (const auto& t : axis_ticks(axis, most)) {
    const double y = axis_y(axis, box, t.value);
    // The grid line crosses the whole box, so this axis has to be drawn before the data or the
    // lines would run over them.
    canvas.set_grey(0.88);
    canvas.line(box.x, y, box.right(), y, kLineWidth);
    canvas.set_grey(0.15);
    canvas.line(box.x - kTickLength, y, box.x, y, kLineWidth);
    canvas.text(shown(t.text), box.x - kTickLength - kLabelGap, y, kTickSize, Align::end,
                Align::middle);
    widest = std::max(widest, canvas.text_width(shown(t.text), kTickSize));
  }
  canvas.set_grey(0.15);
  canvas.text(name, box.x - kTickLength - 2 * kLabelGap - widest - 2, box.y + box.h / 2, kLabelSize,
              Align::middle, Align::end, 90);
}

void draw_horizontal_axis(const Canvas& canvas, const ValueAxis& axis, const Box& box,
                          const std::string& name) {
  canvas.set_grey(0.15);
  double widest = 0;
  // A first pass with very few ticks estimates how wide a value is, which then sets how many fit:
  // 20 pixels wide in a box of 410 gives 410 / 44, so at most 9.
  for (const auto& t : axis_ticks(axis, 2))
    widest = std::max(widest, canvas.text_width(shown(t.text), kTickSize));
  const int most = std::max(2, int(box.w / (widest + 24)));
  for (const auto& t : axis_ticks(axis, most)) {
    const double x = axis_x(axis, box, t.value);
    canvas.line(x, box.bottom(), x, box.bottom() + kTickLength, kLineWidth);
    canvas.text(shown(t.text), x, box.bottom() + kTickLength + 1, kTickSize, Align::middle,
                Align::start);
  }
  canvas.text(name, box.x + box.w / 2, box.bottom() + kTickLength + kTickSize + 6, kLabelSize,
              Align::middle, Align::start);
}

}  // namespace orvanta::report
