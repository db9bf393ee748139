// The block view's fit: a model of any shape, with its axis arrows, lands inside its panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model_view.h"

namespace cv = orvanta::contour;

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// The matrix glRotatef(angle, x, y, z) multiplies by, for a unit axis, as OpenGL documents it.
Matrix gl_rotation(double degrees, double x, double y, double z) {
  const double a = degrees * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a);
  return {{{x * x * (1 - c) + c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
           {y * x * (1 - c) + z * s, y * y * (1 - c) + c, y * z * (1 - c) - x * s},
           {x * z * (1 - c) - y * s, y * z * (1 - c) + x * s, z * z * (1 - c) + c}}};
}

cv::Vec3 times(const Matrix& m, const cv::Vec3& v) {
  cv::Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}

// Pixel (column, row from the top) of scene point q, through the fit and then the widget's
// translate, rotate about y, rotate about -x and scale, and its orthographic projection.
std::array<double, 2> pixel(const cv::Vec3& q, const cv::ModelFit& fit, const cv::ViewPose& pose,
                            int w, int h) {
  cv::Vec3 p;
  for (std::size_t k = 0; k < 3; ++k) p[k] = pose.zoom * fit.scale * (q[k] - fit.centre[k]);
  p = times(gl_rotation(pose.rot_y, 0, 1, 0), times(gl_rotation(pose.rot_x, -1, 0, 0), p));
  const double half_x = w > h ? 0.6 * w / h : 0.6, half_y = w > h ? 0.6 : 0.6 * h / w;
  return {(p[0] + pose.pan_x + half_x) / (2 * half_x) * w,
          (half_y - p[1] - pose.pan_y) / (2 * half_y) * h};
}

struct Case {
  const char* name;
  int nx, ny, nz;
  double side;
  float exaggeration;
  cv::ViewPose pose;
  int w, h;
};

TEST(ModelFit, BlockAndArrowsLandInsideThePanelAndFillIt) {
  const cv::ViewPose shown{65, 20, 1, 0, 0};
  const Case cases[] = {
      {"wide", 100, 10, 2, 5, 1, shown, 496, 380},
      {"deep", 2, 2, 20, 5, 5, shown, 496, 380},
      {"one cube", 1, 1, 1, 1, 1, shown, 496, 380},
      {"500 x 500 x 20", 500, 500, 20, 5, 1, shown, 496, 380},
      {"zoomed and panned", 10, 10, 2, 5, 1, {65, 20, 1.5, 0.3, -0.2}, 496, 380},
      {"turned, in a tall panel", 30, 5, 4, 2, 2.5, {40, -70, 1, 0, 0}, 200, 230},
  };
  const cv::LabelBox labels{60, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::ModelFrame f;
    f.x_max = c.nx * c.side, f.y_max = c.ny * c.side, f.z_max = c.nz * c.side;
    f.scale = std::max({f.x_max, f.y_max, f.z_max});
    const cv::ModelFit fit = cv::fit_model_to_panel(f, c.exaggeration, c.pose, c.w, c.h, labels);

    const double xr = f.x_max / f.scale, yr = f.y_max / f.scale, zr = f.z_max / f.scale;
    std::vector<cv::Vec3> points;
    for (double x : {0.0, xr})
      for (double y : {0.0, yr})
        for (double z : {0.0, -zr * c.exaggeration}) points.push_back({x, y, z});
    for (const auto& arrow : cv::axis_arrows(xr, yr, zr)) points.push_back(arrow.shaft[1]);

    // Labels run right and up from the far corner and the arrow tips; the legend's numbers
    // hang below kLegendTextY at the top.
    const double px_per_unit = std::min(c.w, c.h) / 1.2;
    const double top = c.w > c.h ? 0.6 : 0.6 * c.h / c.w;
    const double legend_row = (top - cv::kLegendTextY) * px_per_unit;
    double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
    for (const cv::Vec3& q : points) {
      const auto [x, y] = pixel(q, fit, c.pose, c.w, c.h);
      lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
      lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
    }
    EXPECT_GE(lo_x, cv::kFitMarginPx - 1e-9);
    EXPECT_LE(hi_x, c.w - cv::kFitMarginPx - labels.width_px + 1e-9);
    EXPECT_GE(lo_y, legend_row + labels.height_px);
    EXPECT_LE(hi_y, c.h - cv::kFitMarginPx + 1e-9);
    // Tight in one direction: the model is as large as the panel allows.
    const double room_x = c.w - 2 * cv::kFitMarginPx - labels.width_px;
    const double room_y = c.h - cv::kFitMarginPx - legend_row - labels.height_px;
    EXPECT_GT(std::max((hi_x - lo_x) / room_x, (hi_y - lo_y) / room_y), 0.95);
  }
}

TEST(ModelFit, ModelsWithoutExtentAndPanelsWithoutRoomKeepTheSceneAsItIs) {
  cv::ModelFrame flat;
  const cv::ViewPose shown{65, 20, 1, 0, 0};
  const cv::ModelFit none = cv::fit_model_to_panel(flat, 1, shown, 496, 380, {});
  EXPECT_EQ(none.scale, 1);
  EXPECT_EQ(none.centre, (cv::Vec3{0, 0, 0}));
  cv::ModelFrame cube;
  cube.x_max = cube.y_max = cube.z_max = cube.scale = 1;
  EXPECT_EQ(cv::fit_model_to_panel(cube, 1, shown, 40, 30, {60, 10}).scale, 1);
  EXPECT_EQ(cv::fit_model_to_panel(cube, 1, {65, 20, 0, 0, 0}, 496, 380, {}).scale, 1);
}

}  // namespace
