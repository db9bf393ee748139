#include "model_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>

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

std::optional<int> density_class(double d, const ModelFrame& f) {
  const int top = kDensityClasses - 1;
  for (int k = 0; k < top; ++k)
    if (f.dens_min + k * f.class_width <= d && d < f.dens_min + (k + 1) * f.class_width) return k;
  if (f.dens_min + top * f.class_width <= d && d <= f.dens_max) return top;
  return std::nullopt;
}

std::optional<Vec3> model_vertex(double x, double y, double z, const ModelFrame& f,
                                 float exaggeration, bool top_face) {
  const double depth = z / f.scale * exaggeration + (top_face ? kFacePull : -kFacePull);
  const Vec3 v{x / f.scale, y / f.scale, -depth};
  if (!std::all_of(v.begin(), v.end(), [](double c) { return std::isfinite(c); }))
    return std::nullopt;
  return v;
}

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

}  // namespace orvanta::contour
