#include "contour_view.h"

#include <algorithm>
#include <cmath>

#include "round_ticks.h"

namespace orvanta::contour {

namespace {

constexpr double kHalfShortSide = 0.6;
constexpr double kDepthReach = 10.0;
constexpr float kDegreesPerPixel = 0.2f;

bool all_finite(std::span<const double> coord) {
  return coord.size() >= 3 &&
         std::all_of(coord.begin(), coord.begin() + 3, [](double v) { return std::isfinite(v); });
}

}  // namespace

OrthoExtents ortho_extents(int w, int h) {
  const double wd = std::max(w, 1), hd = std::max(h, 1);
  double half_x = kHalfShortSide, half_y = kHalfShortSide;
  if (wd > hd)
    half_x *= wd / hd;
  else
    half_y *= hd / wd;
  return {-half_x, half_x, -half_y, half_y, -kDepthReach, kDepthReach};
}

RotationStep drag_rotation(int dx, int dy) {
  return {kDegreesPerPixel * static_cast<float>(dy), kDegreesPerPixel * static_cast<float>(dx)};
}

std::optional<Vec3> layer_vertex(std::span<const double> coord, bool surface, double z_scale) {
  if (!all_finite(coord)) return std::nullopt;
  return Vec3{coord[0], coord[1], surface ? coord[2] * z_scale : kFlatLayerHeight};
}

std::optional<Vec3> data_point_vertex(std::span<const double> coord, double z_scale) {
  if (!all_finite(coord)) return std::nullopt;
  return Vec3{coord[0], coord[1], (coord[2] - 0.5) * z_scale};
}

std::vector<LegendBand> level_legend_bands(unsigned n_levels) {
  std::vector<LegendBand> bands;
  if (n_levels == 0) return bands;
  const double width = (kLegendRight - kLegendLeft) / n_levels;
  bands.reserve(n_levels);
  for (unsigned i = 0; i < n_levels; ++i)
    bands.push_back({kLegendLeft + i * width, kLegendRight, kLegendBottom, kLegendTop, i});
  return bands;
}

unsigned nearest_level(double offset, double level_step, unsigned n_levels) {
  const double level = std::round(offset / level_step);
  if (!(level > 0)) return 0;  // NaN included
  return level >= n_levels ? n_levels : static_cast<unsigned>(level);
}

std::optional<std::array<double, 2>> level_legend_values(const fl_isomesh& mesh) {
  if (mesh.ramp.table.empty()) return std::nullopt;
  const double lo = mesh.value_at_height(mesh.ramp.v_min);
  const double hi = mesh.value_at_height(mesh.ramp.v_max);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  return std::array<double, 2>{lo, hi};
}

std::vector<LegendLabel> level_legend_labels(
    double lo, double hi, int w, int h,
    const std::function<double(const std::string&)>& text_width_px, double ascent_px,
    double descent_px) {
  const OrthoExtents e = ortho_extents(w, h);
  const double unit = (e.right - e.left) / std::max(w, 1);  // one pixel
  constexpr double kGapPx = 2;
  const double bar = kLegendRight - kLegendLeft;
  const double above = kLegendTop + (kGapPx + descent_px) * unit;
  const double y =
      above + ascent_px * unit <= e.top ? above : kLegendBottom - (kGapPx + ascent_px) * unit;
  std::vector<LegendLabel> labels;
  for (const Tick& t : fitting_ticks(lo, hi, bar / unit, text_width_px)) {
    const double at = hi > lo ? (t.value - lo) / (hi - lo) : 0;
    labels.push_back({kLegendLeft + at * bar - text_width_px(t.text) / 2 * unit, y, t.text});
  }
  return labels;
}

Evaluations evaluations_for_mode(int mode) {
  switch (mode) {
    case 0:
    case 2:
      return {false, true};
    case 1:
      return {true, false};
    default:
      return {true, true};
  }
}

std::vector<Evaluations> evaluations_for(int surface_mode, int map_mode) {
  std::vector<Evaluations> runs{evaluations_for_mode(surface_mode)};
  if (map_mode != surface_mode) runs.push_back(evaluations_for_mode(map_mode));
  return runs;
}

std::optional<int> interpolation_to_run(int interp_method, int last_interp) {
  const int method = interp_method == 0 || interp_method == 1 ? interp_method : 2;
  if (method == last_interp) return std::nullopt;
  return method;
}

int compute_layers(fl_isomesh& mesh, int interp_method, int last_interp, int surface_mode,
                   int map_mode) {
  mesh.initialize_data();
  if (const auto method = interpolation_to_run(interp_method, last_interp)) {
    if (*method == 0)
      mesh.inverse_distance_interp();
    else if (*method == 1)
      mesh.nearest_neighbor_interp();
    else
      mesh.lineal_interpolation();
    last_interp = *method;
  }
  for (const Evaluations& e : evaluations_for(surface_mode, map_mode)) {
    if (e.contour) mesh.eval_contour_map(true);
    if (e.colour_map) mesh.eval_color_map();
  }
  return last_interp;
}

// The widget draws pan + R_y(rot_y) R_x(-rot_x) zoom p; the first two rows of that, with p on
// the flat layer, are two equations in p's x and y.
std::optional<std::array<double, 2>> flat_layer_point(int px, int py, int w, int h,
                                                      const ViewPose& pose) {
  const OrthoExtents e = ortho_extents(w, h);
  const double ex = e.left + (px + 0.5) / std::max(w, 1) * (e.right - e.left);
  const double ey = e.top - (py + 0.5) / std::max(h, 1) * (e.top - e.bottom);
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double cy = std::cos(pose.rot_y * kDegree), sy = std::sin(pose.rot_y * kDegree);
  const double cx = std::cos(pose.rot_x * kDegree), sx = std::sin(pose.rot_x * kDegree);
  constexpr double kEdgeOn = 1e-6;
  if (!(std::abs(pose.zoom) > 0) || std::abs(cx) < kEdgeOn || std::abs(cy) < kEdgeOn)
    return std::nullopt;
  const double u = (ex - pose.pan_x) / pose.zoom, v = (ey - pose.pan_y) / pose.zoom;
  const double z = kFlatLayerHeight;
  const double y = (v - sx * z) / cx;
  const double x = (u + sy * sx * y - sy * cx * z) / cy;
  return std::array<double, 2>{x, y};
}

}  // namespace orvanta::contour
