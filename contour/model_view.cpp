/*
 * Works out the scene geometry of a cube model. model_frame reduces the corner matrix to extents,
 * density range and class width, and the class, vertex and fit functions read a ModelFrame. Scene
 * lengths are divided by the longest extent, which makes the longest side 1. fit_model_to_panel
 * sends the scene's outer points through eye_point at unit zoom, then solves for the scale and
 * centre that bring them into the usable part of the panel.
 */
#include "model_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace orvanta::contour {

const std::array<Rgb8, kDensityClasses> kDensityColours = {{
    {0, 33, 225},
    {0, 116, 223},
    {4, 241, 107},
    {78, 253, 41},
    {202, 255, 10},
    {255, 255, 0},
    {255, 228, 0},
    {255, 158, 0},
    {255, 89, 0},
    {255, 19, 0},
    {205, 0, 0},
}};

namespace {

constexpr double kFacePull = 0.0001;
constexpr double kAxisGap = 0.01, kAxisEnd = 0.17, kHeadBase = 0.15, kHeadHalf = 0.015;

// [min, max] of the numbers in column k; [0, 0] when it holds none.
std::pair<double, double> finite_range(const TMatrix<double>& m, int k) {
  // Starting reversed lets the first finite value set both ends, and lo > hi afterwards means that
  // none was found.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (unsigned i = 0; i < m.n_rows; ++i) {
    const double v = m[static_cast<int>(i)][static_cast<unsigned>(k)];
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > hi) return {0.0, 0.0};
  return {lo, hi};
}

std::string printed(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

ModelFrame model_frame(const TMatrix<double>& model) {
  ModelFrame f;
  std::tie(f.dens_min, f.dens_max) = finite_range(model, 3);
  f.x_max = finite_range(model, 0).second;
  f.y_max = finite_range(model, 1).second;
  f.z_max = finite_range(model, 2).second;
  f.scale = std::max({f.x_max, f.y_max, f.z_max});
  f.class_width = (f.dens_max - f.dens_min) / kDensityClasses;
  return f;
}

// With a range of 0 to 22 the class width is 2, so density 5 passes over classes 0 and 1 and falls
// in class 2, which covers 4 up to 6.
std::optional<int> density_class(double d, const ModelFrame& f) {
  const int top = kDensityClasses - 1;
  for (int k = 0; k < top; ++k)
    if (f.dens_min + k * f.class_width <= d && d < f.dens_min + (k + 1) * f.class_width) return k;
  // The top class ends at dens_max itself, since dens_min + 11 * class_width may round below it
  // and lose the maximum.
  if (f.dens_min + top * f.class_width <= d && d <= f.dens_max) return top;
  return std::nullopt;
}

std::optional<int> density_class_between(double d, double lo, double hi) {
  ModelFrame f;
  f.dens_max = hi - lo;
  f.class_width = f.dens_max / kDensityClasses;
  return density_class(d - lo, f);
}

std::optional<Vec3> model_vertex(double x, double y, double z, const ModelFrame& f,
                                 float exaggeration, bool top_face) {
  // The pull is added after the exaggeration, so it does not grow with it: z 50, scale 100 and
  // exaggeration 2 put a top face at -1.0001 and a bottom face at -0.9999.
  const double depth = z / f.scale * exaggeration + (top_face ? kFacePull : -kFacePull);
  const Vec3 v{x / f.scale, y / f.scale, -depth};
  if (!std::all_of(v.begin(), v.end(), [](double c) { return std::isfinite(c); }))
    return std::nullopt;
  return v;
}

// The head is two segments stored as point pairs, hence the repeated tip. For xr = 1 the x shaft
// runs from 1.01 to 1.17 and its head lines start at 1.15.
std::array<AxisArrow, 3> axis_arrows(double xr, double yr, double zr) {
  const Vec3 x_tip{xr + kAxisEnd, 0, 0}, y_tip{0, yr + kAxisEnd, 0}, z_tip{0, 0, -zr - kAxisEnd};
  return {{
      {{Vec3{xr + kAxisGap, 0, 0}, x_tip},
       {Vec3{xr + kHeadBase, kHeadHalf, 0.01}, x_tip, Vec3{xr + kHeadBase, -kHeadHalf, -0.01},
        x_tip}},
      {{Vec3{0, yr + kAxisGap, 0}, y_tip},
       {Vec3{-kHeadHalf, yr + kHeadBase, 0}, y_tip, Vec3{kHeadHalf, yr + kHeadBase, 0}, y_tip}},
      {{Vec3{0, 0, -zr - kAxisGap}, z_tip},
       {Vec3{-kHeadHalf, -kHeadHalf, -zr - kHeadBase}, z_tip,
        Vec3{kHeadHalf, kHeadHalf, -zr - kHeadBase}, z_tip}},
  }};
}

double swatch_left(int k) { return kSwatchWidth * k + kSwatchLeft; }

std::string extent_label_text(double x_max, double y_max) {
  return printed("%3.1f, %3.1f, 0\n", x_max, y_max);
}

// Zoom comes first and pan last, so the pan is neither scaled nor turned. At rot_x 90, rot_y 0,
// zoom 1 and no pan, (0, 0, -1) lands at (0, -1, 0), so depth points down the panel.
Vec3 eye_point(const Vec3& p, const ViewPose& pose) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double cx = std::cos(pose.rot_x * kDegree), sx = std::sin(pose.rot_x * kDegree);
  const double cy = std::cos(pose.rot_y * kDegree), sy = std::sin(pose.rot_y * kDegree);
  const double x = pose.zoom * p[0], y = pose.zoom * p[1], z = pose.zoom * p[2];
  const double y1 = cx * y + sx * z, z1 = -sx * y + cx * z;  // turned by -rot_x about x
  return {pose.pan_x + cy * x + sy * z1, pose.pan_y + y1, -sy * x + cy * z1};
}

namespace {

// What the fit must keep in view: the block's corners, the arrow tips and the label anchors.
std::vector<Vec3> fitted_points(const ModelFrame& f, float exaggeration) {
  // The scale must not be zero here; fit_model_to_panel checks drawable() first.
  const double xr = f.x_max / f.scale, yr = f.y_max / f.scale, zr = f.z_max / f.scale;
  std::vector<Vec3> points;
  for (double x : {0.0, xr})
    for (double y : {0.0, yr})
      for (double z : {0.0, -zr * exaggeration}) points.push_back({x, y, z});
  for (const AxisArrow& a : axis_arrows(xr, yr, zr)) points.push_back(a.shaft[1]);
  for (const Vec3& anchor : {Vec3{xr + kAxisEnd, -0.02, 0}, Vec3{0.02, yr + kAxisEnd, 0},
                             Vec3{-0.05, 0, 0}, Vec3{xr + kAxisGap, yr + kAxisGap, 0}})
    points.push_back(anchor);
  return points;
}

}  // namespace

// Labels run right and up from their anchors, so the anchors keep a label's size from the
// right and top edges. The legend's numbers hang from kLegendTextY by a few pixels.
ModelFit fit_model_to_panel(const ModelFrame& f, float exaggeration, const ViewPose& pose, int w,
                            int h, const LabelBox& labels) {
  if (!f.drawable() || !(pose.zoom > 0) || w <= 0 || h <= 0) return {};
  const OrthoExtents e = ortho_extents(w, h);
  // Scene units per pixel, taken from the width but used for heights too, so it relies on
  // ortho_extents scaling both directions alike.
  const double px = (e.right - e.left) / w;
  constexpr double kLegendDescentPx = 3;
  const double left = e.left + kFitMarginPx * px;
  const double right = e.right - (kFitMarginPx + labels.width_px) * px;
  const double bottom = e.bottom + kFitMarginPx * px;
  const double top = std::min(e.top, kLegendTextY - kLegendDescentPx * px) -
                     (kFitMarginPx + labels.height_px) * px;
  if (!(right > left && top > bottom)) return {};

  const ViewPose turn{pose.rot_x, pose.rot_y, 1, 0, 0};
  Vec3 lo, hi;
  lo.fill(std::numeric_limits<double>::infinity());
  hi.fill(-std::numeric_limits<double>::infinity());
  for (const Vec3& p : fitted_points(f, exaggeration)) {
    const Vec3 r = eye_point(p, turn);
    for (std::size_t k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], r[k]), hi[k] = std::max(hi[k], r[k]);
  }
  const double span_x = hi[0] - lo[0], span_y = hi[1] - lo[1];
  // A zero span gives infinity, which leaves the choice to the other direction. Usable room of 1.8
  // by 1.2 and spans of 1.5 and 1.6 give 1.2 and 0.75, so 0.75 wins.
  const double sx = span_x > 0 ? (right - left) / span_x : std::numeric_limits<double>::infinity();
  const double sy = span_y > 0 ? (top - bottom) / span_y : std::numeric_limits<double>::infinity();
  const double size = std::min(sx, sy);  // zoom times the fit's scale
  if (!std::isfinite(size)) return {};

  // The turned centre c' of the fit satisfies pan + size (mid - c') = the usable middle; the
  // scene centre is c' turned back (the inverse of a rotation is its transpose).
  const Vec3 turned{(lo[0] + hi[0]) / 2 - ((left + right) / 2 - pose.pan_x) / size,
                    (lo[1] + hi[1]) / 2 - ((bottom + top) / 2 - pose.pan_y) / size,
                    (lo[2] + hi[2]) / 2};
  // The turned unit vectors are the columns of the rotation, so a dot product with each applies
  // the transpose; this needs the unit zoom and zero pan of turn.
  const Vec3 ex = eye_point({1, 0, 0}, turn), ey = eye_point({0, 1, 0}, turn),
             ez = eye_point({0, 0, 1}, turn);
  const auto dot = [&turned](const Vec3& a) {
    return a[0] * turned[0] + a[1] * turned[1] + a[2] * turned[2];
  };
  // The view applies its own zoom when drawing, so it is divided out here.
  return {size / pose.zoom, {dot(ex), dot(ey), dot(ez)}};
}

}  // namespace orvanta::contour
