#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "contour_view.h"

namespace cv = orvanta::contour;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ContourView, OrthoExtentsKeepTheShorterSideAt1Point2) {
  struct Case {
    int w, h;
    double half_x, half_y;
  };
  const Case cases[] = {
      {400, 200, 1.2, 0.6},
      {200, 230, 0.6, 0.69},
      {300, 300, 0.6, 0.6},
      {250, 0, 150.0, 0.6},  // no height: taken as one pixel, never an infinite extent
  };
  for (const Case& c : cases) {
    const cv::OrthoExtents e = cv::ortho_extents(c.w, c.h);
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_NEAR(e.left, -c.half_x, 1e-12);
    EXPECT_NEAR(e.right, c.half_x, 1e-12);
    EXPECT_NEAR(e.bottom, -c.half_y, 1e-12);
    EXPECT_NEAR(e.top, c.half_y, 1e-12);
    EXPECT_EQ(e.near_z, -10);
    EXPECT_EQ(e.far_z, 10);
  }
}

TEST(ContourView, DragAddsAFifthOfADegreePerPixel) {
  const cv::RotationStep right_down = cv::drag_rotation(10, 5);
  EXPECT_FLOAT_EQ(right_down.rot_y, 2.0f);
  EXPECT_FLOAT_EQ(right_down.rot_x, 1.0f);
  const cv::RotationStep left_up = cv::drag_rotation(-15, -20);
  EXPECT_FLOAT_EQ(left_up.rot_y, -3.0f);
  EXPECT_FLOAT_EQ(left_up.rot_x, -4.0f);
}

TEST(ContourView, SurfaceVerticesAtTheirScaledHeightFlatOnesAtTheBottom) {
  const std::vector<double> v{0.25, -0.125, 0.375};
  EXPECT_EQ(*cv::layer_vertex(v, true, 1.0), (cv::Vec3{0.25, -0.125, 0.375}));
  EXPECT_EQ(*cv::layer_vertex(v, true, 2.0), (cv::Vec3{0.25, -0.125, 0.75}));
  EXPECT_EQ(*cv::layer_vertex(v, false, 2.0), (cv::Vec3{0.25, -0.125, -0.5}));
  // Data points carry the value in [0, 1]; they are lowered into the heights' frame.
  EXPECT_EQ(*cv::data_point_vertex(v, 2.0), (cv::Vec3{0.25, -0.125, -0.25}));
}

TEST(ContourView, VerticesThatAreNotNumbersHaveNoPlaceOnEitherLayer) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> bad = {
      {kNaN, 0, 0}, {0, kNaN, 0}, {0, 0, kNaN}, {0, 0, inf}, {0, 0}};
  for (const auto& v : bad) {
    EXPECT_FALSE(cv::layer_vertex(v, true, 1.0));
    EXPECT_FALSE(cv::layer_vertex(v, false, 1.0));  // its height would still pick a colour
    EXPECT_FALSE(cv::data_point_vertex(v, 1.0));
  }
}

TEST(ContourView, LevelLegendHasOneBandPerLevelAcrossTheBar) {
  const auto bands = cv::level_legend_bands(40);
  ASSERT_EQ(bands.size(), 40u);
  for (unsigned i = 0; i < bands.size(); ++i) {
    EXPECT_NEAR(bands[i].x0, -0.45 + 0.0225 * i, 1e-12);
    EXPECT_EQ(bands[i].x1, 0.45);  // later bands cover the right part of earlier ones
    EXPECT_EQ(bands[i].y0, 0.55);
    EXPECT_EQ(bands[i].y1, 0.6);
    EXPECT_EQ(bands[i].level, i);  // band 0 shows the lowest level's colour
  }
  EXPECT_TRUE(cv::level_legend_bands(0).empty());
}

// Isoline heights are z_min plus their level's offset rounded to single precision; each must
// find its own level, as must the exact multiples the legend uses. Seeded ranges and level
// counts: a plain truncation of offset / level_step misses a level for many of them.
TEST(ContourView, IsolinesAndLegendBandsFindTheirOwnLevel) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(1e-3, 10.0);
  int truncation_misses = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const double z_min = -u(rng), z_max = u(rng);
    const unsigned n = 1 + unsigned(trial % 60);
    const double step = (z_max - z_min) / n;
    for (unsigned k = 0; k <= n; ++k) {
      const double height = static_cast<float>(k * step) + z_min;
      ASSERT_EQ(cv::nearest_level(height - z_min, step, n), k) << z_min << " " << z_max << " " << n;
      ASSERT_EQ(cv::nearest_level(k * step, step, n), k);
      truncation_misses += std::trunc((height - z_min) / step) != k;
    }
  }
  EXPECT_GT(truncation_misses, 0) << "the cases no longer show why the nearest level is needed";
}

TEST(ContourView, NearestLevelStaysInTheTable) {
  EXPECT_EQ(cv::nearest_level(-0.3, 0.1, 4), 0u);
  EXPECT_EQ(cv::nearest_level(0.9, 0.1, 4), 4u);
  EXPECT_EQ(cv::nearest_level(kNaN, 0.1, 4), 0u);
  EXPECT_EQ(cv::nearest_level(0.2, kNaN, 4), 0u);
  EXPECT_EQ(cv::nearest_level(0.0, 0.0, 4), 0u);  // a flat grid: every level at z_min
}

TEST(ContourView, GraphCbEvaluatesWhatEachDisplayNeeds) {
  struct Case {
    int surface, map;
    std::vector<std::pair<bool, bool>> runs;  // (isolines, colour map) in order
  };
  const Case cases[] = {
      {1, 1, {{true, false}}},                 // one evaluation when the modes agree
      {1, 2, {{true, false}, {false, true}}},  // isolines first, then the colour map
      {0, 2, {{false, true}, {false, true}}},  // different modes, same evaluation: twice
      {3, 3, {{true, true}}},
      {7, 1, {{true, true}, {true, false}}},
  };
  for (const Case& c : cases) {
    const auto runs = cv::evaluations_for(c.surface, c.map);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.surface << " " << c.map;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k].contour, c.runs[k].first) << c.surface << " " << c.map << " run " << k;
      EXPECT_EQ(runs[k].colour_map, c.runs[k].second) << c.surface << " " << c.map;
    }
  }
}

TEST(ContourView, InterpolatesOnlyWhenTheGridHoldsAnotherMethod) {
  EXPECT_EQ(cv::interpolation_to_run(2, 3), 2);  // nothing interpolated yet
  EXPECT_EQ(cv::interpolation_to_run(5, 3), 2);  // any other method is linear
  EXPECT_EQ(cv::interpolation_to_run(0, 2), 0);
  EXPECT_EQ(cv::interpolation_to_run(1, 0), 1);
  EXPECT_FALSE(cv::interpolation_to_run(2, 2));
  EXPECT_FALSE(cv::interpolation_to_run(9, 2));
  EXPECT_FALSE(cv::interpolation_to_run(0, 0));
}

// The map a window would draw, computed on a contour object no window owns, as the desktop
// program does beside its window.
TEST(ContourView, LayersAreComputedWithoutAWindow) {
  fl_isomesh mesh;
  mesh.grid_nx = mesh.grid_ny = 20;
  mesh.n_levels = 10;
  mesh.max_edges = 150000;
  TMatrix<double> points;
  points.set(36, 3);
  for (int k = 0; k < 36; ++k) {
    points[k][0] = k % 6, points[k][1] = k / 6;
    points[k][2] = points[k][0] + 2 * points[k][1];
  }
  mesh.set_input_data(points);
  EXPECT_EQ(cv::compute_layers(mesh, 2, 3, 1, 2), 2);
  EXPECT_FALSE(mesh.grid_cells.polys.empty());
  EXPECT_FALSE(mesh.iso_lines.lines.empty());
  EXPECT_FALSE(mesh.map_mesh.tris.empty());
  const std::size_t cells = mesh.grid_cells.polys.size();
  EXPECT_EQ(cv::compute_layers(mesh, 2, 2, 1, 2), 2);  // the grid already holds it
  EXPECT_EQ(mesh.grid_cells.polys.size(), cells);
}

// A plane x + 2 y + offset over 6 x 6 stations: the grid's corners fall on the corner
// stations, so its heights span the data's values exactly.
TEST(ContourView, LegendEndsAreTheMapsValuesOrZeroCentredLimits) {
  for (const bool centred : {false, true}) {
    fl_isomesh mesh;
    mesh.grid_nx = mesh.grid_ny = 20;
    mesh.n_levels = 10;
    mesh.max_edges = 150000;
    mesh.centred_on_zero = centred;
    TMatrix<double> points;
    points.set(36, 3);
    for (int k = 0; k < 36; ++k) {
      points[k][0] = k % 6, points[k][1] = k / 6;
      points[k][2] = points[k][0] + 2 * points[k][1] - 5;  // -5 .. 10 mGal
    }
    EXPECT_FALSE(cv::level_legend_values(mesh));  // no palette yet
    mesh.set_input_data(points);
    cv::compute_layers(mesh, 2, 3, 1, 2);
    const auto ends = cv::level_legend_values(mesh);
    ASSERT_TRUE(ends);
    EXPECT_NEAR((*ends)[0], centred ? -10 : -5, 1e-9) << centred;
    EXPECT_NEAR((*ends)[1], 10, 1e-9) << centred;
  }
}

// Texts 6 pixels a character, 7 above the baseline and 2 below.
TEST(ContourView, LegendValuesStandAtTheirPlaceWithoutTouchingAboveTheBarWhereThereIsRoom) {
  const auto width = [](const std::string& t) { return 6.0 * double(t.size()); };
  struct Case {
    int w, h;
    double lo, hi;
    bool above;
  };
  const Case cases[] = {{200, 230, -5, 10, true},
                        {200, 230, 9780.123, 9781.5, true},
                        {400, 200, -10, 10, false},
                        {200, 200, 0, 1e6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.lo << " .. " << c.hi);
    const auto labels = cv::level_legend_labels(c.lo, c.hi, c.w, c.h, width, 7, 2);
    ASSERT_GE(labels.size(), 2u);
    const cv::OrthoExtents e = cv::ortho_extents(c.w, c.h);
    const auto pixel_x = [&](double x) { return (x - e.left) / (e.right - e.left) * c.w; };
    const auto pixel_y = [&](double y) { return (e.top - y) / (e.top - e.bottom) * c.h; };
    double right_of_last = -1e9;
    for (const cv::LegendLabel& l : labels) {
      const double value = std::stod(l.text);
      // The bar runs from -0.45 (lo) to 0.45 (hi).
      const double place = pixel_x(-0.45 + 0.9 * (value - c.lo) / (c.hi - c.lo));
      const double left = pixel_x(l.x), right = left + width(l.text);
      EXPECT_NEAR((left + right) / 2, place, 1e-9) << l.text;
      EXPECT_GE(left, right_of_last + 1) << l.text;
      EXPECT_GE(left, 0);
      EXPECT_LE(right, c.w);
      right_of_last = right;
      const double baseline = pixel_y(l.y);
      if (c.above) {
        EXPECT_LE(baseline + 2, pixel_y(cv::kLegendTop)) << l.text;
        EXPECT_GE(baseline - 7, 0) << l.text;
      } else {
        EXPECT_GE(baseline - 7, pixel_y(cv::kLegendBottom)) << l.text;
      }
    }
  }
}

// Where the widget draws scene point p: pan + R_y(rot_y) R_x(-rot_x) zoom p, then the pixel of
// that in the orthographic window.
std::array<double, 2> drawn_pixel(std::array<double, 3> p, int w, int h, const cv::ViewPose& v) {
  const double k = 3.14159265358979323846 / 180;
  const double a = v.rot_x * k, b = v.rot_y * k;
  for (double& c : p) c *= v.zoom;
  const double y1 = std::cos(a) * p[1] + std::sin(a) * p[2];
  const double z1 = -std::sin(a) * p[1] + std::cos(a) * p[2];
  const double x2 = std::cos(b) * p[0] + std::sin(b) * z1;
  const cv::OrthoExtents e = cv::ortho_extents(w, h);
  return {(x2 + v.pan_x - e.left) / (e.right - e.left) * w - 0.5,
          (e.top - (y1 + v.pan_y)) / (e.top - e.bottom) * h - 0.5};
}

TEST(ContourView, FlatLayerPointUndoesTheViewAtAPixel) {
  const cv::ViewPose poses[] = {
      {0, 0, 1, 0, 0}, {30, -20, 1.5, 0.1, -0.2}, {-65, 40, 0.5, -0.3, 0.05}, {10, 200, 2, 0, 0}};
  for (const cv::ViewPose& v : poses) {
    for (const auto& [x, y] : {std::array<double, 2>{0.1, -0.2}, {-0.3, 0.25}}) {
      const auto px = drawn_pixel({x, y, cv::kFlatLayerHeight}, 200, 230, v);
      const int ix = int(std::lround(px[0])), iy = int(std::lround(px[1]));
      const auto back = cv::flat_layer_point(ix, iy, 200, 230, v);
      SCOPED_TRACE(testing::Message() << v.rot_x << ", " << v.rot_y << " at " << x << ", " << y);
      ASSERT_TRUE(back);
      // Rounding to the pixel moves the point by up to half a pixel on the screen.
      const double slack = 0.5 * 1.2 / 200 / v.zoom * 3;
      EXPECT_NEAR((*back)[0], x, slack);
      EXPECT_NEAR((*back)[1], y, slack);
      const auto exact = drawn_pixel({(*back)[0], (*back)[1], cv::kFlatLayerHeight}, 200, 230, v);
      EXPECT_NEAR(exact[0], ix, 1e-9);
      EXPECT_NEAR(exact[1], iy, 1e-9);
    }
  }
  // Seen edge-on the layer is a line: no point of it is under a pixel.
  EXPECT_FALSE(cv::flat_layer_point(100, 100, 200, 230, {90, 0, 1, 0, 0}));
  EXPECT_FALSE(cv::flat_layer_point(100, 100, 200, 230, {0, 0, 0, 0, 0}));
}

}  // namespace
