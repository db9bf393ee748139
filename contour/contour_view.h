// The arithmetic of the contour widget's view, kept apart from the toolkit so that it can be
// tested without a display: the orthographic extents, the rotation a drag adds, where a vertex
// of each layer lands, the bands of the level legend, and which computations graph_cb runs.
//
// Scene coordinates are the normalised frame of fl_isomesh: x and y in [-0.5, 0.5], heights in
// [-0.5, 0.5] with the flat map layer at the bottom of that range.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fl_isomesh.h"

namespace orvanta::contour {

using Vec3 = std::array<double, 3>;

struct OrthoExtents {
  double left, right, bottom, top, near_z, far_z;
};

// The shorter side of a w x h window spans 1.2 units, centred on the origin. A window without
// width or height is taken as one pixel wide or high, so that no extent is infinite.
OrthoExtents ortho_extents(int w, int h);

// Degrees a drag of (dx, dy) pixels adds to rot_x and rot_y: 0.2 degree per pixel, a move to
// the right turning about y and a move down turning about x.
struct RotationStep {
  float rot_x, rot_y;
};
RotationStep drag_rotation(int dx, int dy);

// Height of the flat map layer.
inline constexpr double kFlatLayerHeight = -0.5;

// The scene x and y of the flat map layer's point under pixel (px, py) of a w x h window (y
// counted from the top), through the view's pan, rotations and zoom as the widget draws them.
// Empty when the layer is seen edge-on or the view is degenerate.
struct ViewPose {
  double rot_x, rot_y, zoom, pan_x, pan_y;
};
std::optional<std::array<double, 2>> flat_layer_point(int px, int py, int w, int h,
                                                      const ViewPose& pose);

// Where a vertex (x, y, height) of the grid, isolines or colour map is drawn: at its height
// times z_scale on the surface layer, at kFlatLayerHeight on the flat one. Empty when x, y or
// the height is not a number: such a vertex is not drawn on either layer.
std::optional<Vec3> layer_vertex(std::span<const double> coord, bool surface, double z_scale);

// A data point (x, y, normalised value in [0, 1]) lowered into the heights' frame; empty when a
// coordinate is not a number.
std::optional<Vec3> data_point_vertex(std::span<const double> coord, double z_scale);

// Band i of the level legend: a quad from x0 to the bar's right end at y 0.55 .. 0.6, coloured
// like level i. Later bands cover the right part of earlier ones, leaving n_levels adjacent
// bands of width 0.9 / n_levels.
struct LegendBand {
  double x0, x1, y0, y1;
  unsigned level;
};
// Empty without levels (the band width would be infinite).
std::vector<LegendBand> level_legend_bands(unsigned n_levels);

// The level (0 .. n_levels) nearest to an offset above z_min; 0 for an offset or a step that is
// not a number. An isoline's height carries its level rounded to single precision, and even an
// exact multiple of level_step divided by level_step can fall just short of the whole number,
// so the palette's truncating lookup would often give an isoline the colour of the level below
// it, and a legend band the colour of its left neighbour.
unsigned nearest_level(double offset, double level_step, unsigned n_levels);
inline constexpr double kLegendLeft = -0.45, kLegendRight = 0.45;
inline constexpr double kLegendBottom = 0.55, kLegendTop = 0.6;
inline constexpr double kLegendDepth = 1.0;  // in front of everything the scene can hold

// The values, in data units, at the two ends of the level legend, whose colours span the
// palette's range; empty before the palette has a table or when an end is not a number.
std::optional<std::array<double, 2>> level_legend_values(const fl_isomesh& mesh);

// A few round values of lo .. hi written on the level legend of a w x h window, none touching
// the next, each centred on its place on the bar: above the bar where the window has room for
// a line of text there, below it otherwise. x is the text's left end and y its baseline, in
// the legend's coordinates (the view transform left out).
struct LegendLabel {
  double x, y;
  std::string text;
};
std::vector<LegendLabel> level_legend_labels(
    double lo, double hi, int w, int h,
    const std::function<double(const std::string&)>& text_width_px, double ascent_px,
    double descent_px);

// What graph_cb computes for the layer displays: mode 0 and 2 need the colour-map mesh, 1 the
// isolines, any other both (isolines first).
struct Evaluations {
  bool contour = false;
  bool colour_map = false;
};
Evaluations evaluations_for_mode(int mode);
// The evaluations of the surface layer, then those of the map layer when its mode differs, in
// the order graph_cb runs them.
std::vector<Evaluations> evaluations_for(int surface_mode, int map_mode);

// The interpolation a grid needs: 0 inverse distance, 1 nearest neighbour, 2 linear (any other
// interp_method). Empty when the grid already holds that interpolation.
std::optional<int> interpolation_to_run(int interp_method, int last_interp);

// What graph_cb computes before it draws, on a contour object that no window need own (so that
// it can run beside the window): the normalisation, the interpolation when the grid does not
// already hold it, then the evaluations of both layers. Returns the interpolation the grid now
// holds, the widget's next last_interp.
int compute_layers(fl_isomesh& mesh, int interp_method, int last_interp, int surface_mode,
                   int map_mode);

}  // namespace orvanta::contour
