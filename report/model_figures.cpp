/*
 * Paints the core cells of a model as coloured rectangles, either as a grid of horizontal slices
 * or as one vertical section. Both figures settle their geometry first, because the canvas needs
 * its final size before drawing starts, and then put lines, axes and names over the cells. Mesh,
 * values, colours and the core to show all come from the one ModelLook. Letters on the slices
 * match a section's own figure when its name comes from section_name with the same index.
 */
#include "report/model_figures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/format_text.h"
#include "report/figure_parts.h"

namespace orvanta::report {
namespace {

constexpr double kBarGap = 18, kTop = 30, kPanelTitle = 20, kGap = 14, kRightMargin = 8;
constexpr double kSlicesBarHeight = 360;
constexpr double kSlicesMaxWidth = 1000, kSlicesMaxHeight = 860;
constexpr double kSectionMaxWidth = 760, kSectionMaxHeight = 400;
// Sections flatter than this (depth over length) are stretched downward to this shape.
constexpr double kFlattest = 0.25;

using common::format_text;

struct Span {
  double lo, hi;
};

// The outer edges of the range's first and last cells; nodes holds one more entry than there are
// cells.
Span core_span(const std::vector<double>& nodes, const CellRange& r) {
  return {nodes[std::size_t(r.first)], nodes[std::size_t(r.last) + 1]};
}

// An empty list makes every cell active; otherwise it needs a flag at each cell index asked for.
bool is_active(const ModelLook& look, std::size_t cell) {
  return look.active.empty() || look.active[cell] != 0;
}

// Paints a cell's rectangle with its colour; without antialiasing neighbours share their edge
// pixels exactly, so no seam shows between cells.
void paint_cell(const Canvas& canvas, const ModelLook& look, std::size_t cell, double x0, double y0,
                double x1, double y1) {
  // An inactive cell is not painted, so the background shows there.
  if (!is_active(look, cell)) return;
  canvas.set_colour(look.scale.colour(look.values[cell]));
  // Corners may come in either order, since pixel y falls as the coordinate rises; min and abs
  // give a rectangle of positive size.
  cairo_rectangle(canvas.cr(), std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
                  std::abs(y1 - y0));
  cairo_fill(canvas.cr());
}

void paint_layer(const Canvas& canvas, const ModelLook& look, const MapFrame& frame, int k) {
  const auto x = look.mesh.x_nodes(), y = look.mesh.y_nodes();
  // Switched off once around the whole loop and restored after it, or the lines drawn later would
  // have jagged edges.
  cairo_set_antialias(canvas.cr(), CAIRO_ANTIALIAS_NONE);
  for (int j = look.core.y.first; j <= look.core.y.last; ++j)
    for (int i = look.core.x.first; i <= look.core.x.last; ++i)
      paint_cell(canvas, look, look.mesh.cell_index(i, j, k), frame.px(x[std::size_t(i)]),
                 frame.py(y[std::size_t(j)]), frame.px(x[std::size_t(i) + 1]),
                 frame.py(y[std::size_t(j) + 1]));
  cairo_set_antialias(canvas.cr(), CAIRO_ANTIALIAS_DEFAULT);
}

// A name on a small white plate, readable over any colour.
void plate(const Canvas& canvas, const std::string& name, double x, double y) {
  // Measured with the same final flag as the text is drawn with, plus 3 pixels of margin on each
  // side.
  const double w = canvas.text_width(name, kTickSize, true) + 6, h = kTickSize + 5;
  cairo_set_source_rgba(canvas.cr(), 1, 1, 1, 0.85);
  cairo_rectangle(canvas.cr(), x - w / 2, y - h / 2, w, h);
  cairo_fill(canvas.cr());
  canvas.set_grey(0.05);
  canvas.text(name, x, y, kTickSize, Align::middle, Align::middle, 0, true);
}

// A wide pale line lies under the thin dark dashes, so the line stands out on dark and light
// colours alike.
void dashed_line(const Canvas& canvas, double x0, double y0, double x1, double y1) {
  cairo_t* cr = canvas.cr();
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  canvas.line(x0, y0, x1, y1, 3);
  const double dash[] = {6, 3};
  cairo_set_dash(cr, dash, 2, 0);
  canvas.set_grey(0.05);
  canvas.line(x0, y0, x1, y1, 1.4);
  // The dash pattern is state of the context; left in place it would break up the frame and ticks
  // drawn next.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_section_lines(const Canvas& canvas, const ModelLook& look, const MapFrame& frame,
                        std::span<const Section> sections) {
  // A section runs through the centres of its row or column, not along cell edges.
  const auto xc = look.mesh.x_centres(), yc = look.mesh.y_centres();
  const Extent& e = frame.extent();
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& section = sections[s];
    const std::string name = section_name(s);
    if (section.axis == SectionAxis::along_x) {
      const double y = frame.py(yc[std::size_t(section.row)]);
      dashed_line(canvas, frame.px(e.x0), y, frame.px(e.x1), y);
      plate(canvas, name, frame.px(e.x0) + 10, y);
      plate(canvas, name + "′", frame.px(e.x1) - 10, y);
    } else {
      const double x = frame.px(xc[std::size_t(section.column)]);
      dashed_line(canvas, x, frame.py(e.y0), x, frame.py(e.y1));
      // North is up, so y0 has the larger pixel y; subtracting 10 moves the plate up into the map,
      // and adding 10 at the other end moves it down.
      plate(canvas, name, x, frame.py(e.y0) - 10);
      plate(canvas, name + "′", x, frame.py(e.y1) + 10);
    }
  }
}

struct Grid {
  int columns = 1, rows = 1;
  Box panel;  // the first panel's map box
};

// The columns that give the panels the most room within the figure's largest size.
Grid slice_grid(const Extent& extent, int panels, double bar_room) {
  Grid best;
  // Below any real area, so the first column count that leaves room is taken.
  double best_area = -1;
  for (int columns = 1; columns <= panels; ++columns) {
    // Rounds up: 6 panels in 4 columns need (6 + 3) / 4 = 2 rows.
    const int rows = (panels + columns - 1) / columns;
    // With a bar room of 60 and 3 columns, 860 pixels less two gaps of 14 leave 832, about 277 a
    // panel.
    const double room_w =
        (kSlicesMaxWidth - kMapLeftRoom - 8 - kBarGap - bar_room - kGap * (columns - 1)) / columns;
    // Every row also pays for its title and a gap: 2 rows leave (790 - 68) / 2 = 361 pixels each.
    const double room_h =
        (kSlicesMaxHeight - kTop - kMapBottomRoom - (kPanelTitle + kGap) * rows) / rows;
    // Too many columns or rows leave no room. If no count fits, the default grid of one column and
    // one row is returned.
    if (room_w <= 0 || room_h <= 0) continue;
    const Box fitted = equal_scale_box(extent, {0, 0, room_w, room_h});
    // More columns must win at least 2 % in area, so near ties keep the fewer columns.
    if (fitted.w * fitted.h > best_area * 1.02) {
      best_area = fitted.w * fitted.h;
      // Rounded down to whole pixels, so that the panels still fit the room.
      best = {columns, rows, {0, 0, std::floor(fitted.w), std::floor(fitted.h)}};
    }
  }
  return best;
}

}  // namespace

// Index 0 is A and 25 is Z; 26 starts again at A, so names repeat beyond 26 sections.
std::string section_name(std::size_t index) { return std::string(1, char('A' + index % 26)); }

Figure slices_figure(const ModelLook& look, std::span<const int> layers,
                     std::span<const Section> sections) {
  const auto xn = look.mesh.x_nodes(), yn = look.mesh.y_nodes(), zn = look.mesh.z_nodes();
  const Span sx = core_span(xn, look.core.x), sy = core_span(yn, look.core.y);
  const Extent extent{sx.lo, sx.hi, sy.lo, sy.hi};
  // Needed before the grid, because the bar's room is taken from the width left for panels.
  const double bar_room = colour_bar_room(look.scale, kSlicesBarHeight);
  const Grid grid = slice_grid(extent, int(layers.size()), bar_room);
  const double left = kMapLeftRoom + 8;
  const double step_x = grid.panel.w + kGap, step_y = grid.panel.h + kPanelTitle + kGap;
  // There is one gap fewer than there are columns, hence the gap taken off: 3 panels of 200 span 3
  // * 214 - 14 = 628.
  const double width = left + grid.columns * step_x - kGap + kBarGap + bar_room + kRightMargin;
  const double height = kTop + grid.rows * step_y - kGap + kMapBottomRoom + 6;
  Canvas canvas(int(std::ceil(width)), int(std::ceil(height)));

  for (std::size_t p = 0; p < layers.size(); ++p) {
    // Panels fill row by row from the left, in the order of the layers.
    const int column = int(p) % grid.columns, row = int(p) / grid.columns;
    const Box box{left + column * step_x, kTop + kPanelTitle + row * step_y, grid.panel.w,
                  grid.panel.h};
    const MapFrame frame(extent, box);
    const int k = layers[p];
    // Cells come first, since they would cover the section lines and the frame.
    paint_layer(canvas, look, frame, k);
    draw_section_lines(canvas, look, frame, sections);
    // Values along the left column and under the lowest panel of each column.
    const bool lowest = p + std::size_t(grid.columns) >= layers.size();
    // With 5 panels in 3 columns, panels 2, 3 and 4 have nothing below them and carry the x
    // values.
    draw_map_axes(canvas, frame, {lowest, column == 0});
    canvas.set_grey(0.1);
    // Adding 0.0 turns a negative zero into zero, so the surface is not printed as -0.
    canvas.text(format_text("depth %.3g–%.3g km", zn[std::size_t(k)] + 0.0, zn[std::size_t(k) + 1]),
                box.x + box.w / 2, box.y - 6, kLabelSize, Align::middle, Align::end);
  }
  const double bar_x = left + grid.columns * step_x - kGap + kBarGap;
  // Spans from the top of the first map to the bottom of the last row, but no more than the height
  // its room was measured for.
  const double bar_h = std::min(grid.rows * step_y - kGap - kPanelTitle, kSlicesBarHeight);
  draw_colour_bar(canvas, look.scale, {bar_x, kTop + kPanelTitle, kColourBarWidth, bar_h},
                  look.bar_label);
  canvas.set_grey(0.1);
  canvas.text("Horizontal slices", left + (grid.columns * step_x - kGap) / 2, 8, kTitleSize,
              Align::middle, Align::start, 0, true);
  return canvas.finish();
}

Figure section_figure(const ModelLook& look, const Section& section, const std::string& name) {
  const bool along_x = section.axis == SectionAxis::along_x;
  const auto across_nodes = along_x ? look.mesh.x_nodes() : look.mesh.y_nodes();
  const CellRange across = along_x ? look.core.x : look.core.y;
  const auto zn = look.mesh.z_nodes();
  const Span su = core_span(across_nodes, across), sz = core_span(zn, look.core.z);
  const double length = su.hi - su.lo, depth = sz.hi - sz.lo;
  // A section 40 km long and 5 km deep has a ratio of 0.125, so the factor is ceil(0.25 * 40 / 5)
  // = 2. Rounding up keeps it a whole number and the shape at least as steep as kFlattest.
  const double exaggeration =
      depth / length < kFlattest ? std::ceil(kFlattest * length / depth) : 1;
  // The frame's vertical axis is elevation (minus depth), stretched by the exaggeration.
  const Extent shape{su.lo, su.hi, -sz.hi * exaggeration, -sz.lo * exaggeration};
  const Box fitted = equal_scale_box(shape, {0, 0, kSectionMaxWidth, kSectionMaxHeight});
  const Box box{kMapLeftRoom + 8, kTop + 8, std::round(fitted.w), std::round(fitted.h)};
  // The box has the stretched shape, but the frame gets the true elevations, so the ticks still
  // read real depths.
  const MapFrame frame({su.lo, su.hi, -sz.hi, -sz.lo}, box);
  const auto centres = along_x ? look.mesh.y_centres() : look.mesh.x_centres();
  // A section along x is placed by its row's y, and one along y by its column's x.
  const double at = centres[std::size_t(along_x ? section.row : section.column)];
  std::string title = format_text("Section %s–%s′ along %s at %s = %.3g km", name.c_str(),
                                  name.c_str(), along_x ? "x" : "y", along_x ? "y" : "x", at);
  if (exaggeration > 1) title += format_text(", vertical exaggeration %g×", exaggeration);
  // The title is centred on the map, not on the picture, so half of it must fit to the right of
  // the map's middle; a long title can need more width than the colour bar.
  const double width = std::max(box.right() + kBarGap + colour_bar_room(look.scale, box.h),
                                box.x + box.w / 2 + text_width(title, kTitleSize, true) / 2) +
                       kRightMargin;
  const double height = box.bottom() + kMapBottomRoom + 6;
  Canvas canvas(int(std::ceil(width)), int(std::ceil(height)));

  cairo_set_antialias(canvas.cr(), CAIRO_ANTIALIAS_NONE);
  for (int k = look.core.z.first; k <= look.core.z.last; ++k)
    for (int a = across.first; a <= across.last; ++a) {
      // The index a runs along the section, while the section's own row or column stays fixed.
      const std::size_t cell = along_x ? look.mesh.cell_index(a, section.row, k)
                                       : look.mesh.cell_index(section.column, a, k);
      // Depths are negated because the frame's vertical axis is elevation.
      paint_cell(canvas, look, cell, frame.px(across_nodes[std::size_t(a)]),
                 frame.py(-zn[std::size_t(k)]), frame.px(across_nodes[std::size_t(a) + 1]),
                 frame.py(-zn[std::size_t(k) + 1]));
    }
  cairo_set_antialias(canvas.cr(), CAIRO_ANTIALIAS_DEFAULT);

  MapLabels labels;
  labels.x_name = along_x ? "x (km, east)" : "y (km, north)";
  labels.y_name = "depth (km)";
  // Makes draw_map_axes drop the minus signs of these elevations.
  labels.depth = true;
  draw_map_axes(canvas, frame, labels);
  // The unprimed end is the one with the lower coordinate, the same end as on the slices.
  plate(canvas, name, box.x + 12, box.y + 10);
  plate(canvas, name + "′", box.right() - 12, box.y + 10);
  // The same height as the room was measured for, so the tick values and their widths agree.
  draw_colour_bar(canvas, look.scale, {box.right() + kBarGap, box.y, kColourBarWidth, box.h},
                  look.bar_label);
  canvas.set_grey(0.1);
  canvas.text(title, box.x + box.w / 2, 8, kTitleSize, Align::middle, Align::start, 0, true);
  return canvas.finish();
}

}  // namespace orvanta::report
