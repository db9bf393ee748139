// The contour widget in a real window: what a person sees before and after graph_cb, in each
// layer display, and when dragging the mouse.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>

#include "gl_capture.h"

namespace {

using namespace gl_capture;

constexpr int kSide = 240;  // the scene's 1.2 units across 240 pixels: 200 pixels per unit
const Rgb kBackground{250, 250, 250};  // 0.98 on each channel

// 11 x 11 stations over 10 x 10 km whose value is x: every height of the grid equals its
// normalised x, so the levels are vertical lines at known places.
TMatrix<double> value_equals_x() {
  TMatrix<double> d(121, 3);
  for (int i = 0; i < 121; ++i) d[i][0] = i % 11, d[i][1] = i / 11, d[i][2] = d[i][0];
  return d;
}

// Four levels of the hsv palette: its colours at offsets 0, 1.5, 3 and 4.5 segment widths.
const Rgb kLevelColour[4] = {{100, 0, 0}, {50, 0, 200}, {0, 255, 200}, {50, 255, 0}};

// Heights of the survey run from -0.5 to 0.5, so level k lies at x = -0.5 + 0.25 k.
double level_x(int k) { return -0.5 + 0.25 * k; }

void set_survey(fl_gl_isomesh& v) {
  TMatrix<double> d = value_equals_x();
  v.set_input_data(d);
  v.set_palette(3);
  v.n_levels = 4;
}

TEST_F(GlWidgetTest, BeforeGraphCbOnlyTheClearColourEvenWithEveryFlagOn) {
  captured_view v(0, 0, kSide, kSide, "before graph_cb");
  set_survey(v);
  v.show_grid_points = v.show_cut_mesh = v.show_data = v.show_box = v.show_model = true;
  ASSERT_TRUE(next_frame(v));
  save(v.last, "before_graph_cb");
  for (int row = 0; row < v.last.h; ++row)
    for (int x = 0; x < v.last.w; ++x)
      ASSERT_EQ(v.last.at(x, row), kBackground) << "pixel " << x << ", " << row;
}

// The clear colour is set with the projection, when the context is (re)initialised.
TEST_F(GlWidgetTest, BackgroundChangesWhenTheContextIsSetUpAgain) {
  captured_view v(0, 0, kSide, kSide, "background");
  v.bgColor(0.78f, 0.78f, 0.78f);
  ASSERT_TRUE(next_frame(v));
  EXPECT_TRUE(near(v.last.at(5, 5), {199, 199, 199})) << v.last.at(5, 5);

  v.bgColor(0.98f, 0.98f, 0.98f);
  ASSERT_TRUE(next_frame(v));
  EXPECT_TRUE(near(v.last.at(5, 5), {199, 199, 199})) << "a redraw keeps the context";
  v.size(kSide + 20, kSide);
  ASSERT_TRUE(next_frame(v));
  EXPECT_EQ(v.last.w, kSide + 20);
  EXPECT_TRUE(near(v.last.at(5, 5), kBackground)) << v.last.at(5, 5);
}

TEST_F(GlWidgetTest, IsolinesAndLevelLegendShowThePaletteColoursInPlace) {
  captured_view v(0, 0, kSide, kSide, "isolines");
  set_survey(v);
  v.graph_cb();
  ASSERT_TRUE(v.data_ready);
  ASSERT_TRUE(next_frame(v));
  save(v.last, "isolines_and_legend");

  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(seen_near(v.last, level_x(k), 0.1, kLevelColour[k], true)) << "level " << k;
  EXPECT_EQ(colour_at(v.last, -0.375, 0.1), kBackground) << "between levels 0 and 1";
  EXPECT_EQ(colour_at(v.last, 0.125, -0.2), kBackground) << "between levels 2 and 3";

  // Band k of the legend spans x from -0.45 + 0.225 k; band 0 has the lowest level's colour.
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(near(colour_at(v.last, -0.45 + 0.225 * (k + 0.5), 0.575), kLevelColour[k]))
        << "band " << k << ": " << colour_at(v.last, -0.45 + 0.225 * (k + 0.5), 0.575);
}

TEST_F(GlWidgetTest, EachLayerDisplayInPlace) {
  struct Case {
    int mode;
    const char* name;
    double x, y;
    Rgb want;
    int reach;     // pixels a line may be off its exact place; 0 inside a filled area
    bool along_x;  // the line is vertical (search along x) or horizontal (along y)
  };
  const Rgb grey{128, 128, 128};
  const Case cases[] = {
      {2, "colour_map", -0.375, 0.1, kLevelColour[0], 0, true},
      {2, "colour_map", 0.125, 0.1, kLevelColour[2], 0, true},
      {3, "colour_map_isolines", 0.125, 0.1, kLevelColour[2], 0, true},
      {3, "colour_map_isolines", level_x(2), 0.1, grey, 2, true},
      // An 8 x 8 grid: the horizontal edge at y = 0 joins two corners in level 0's band.
      {0, "mesh", -0.4375, 0.0, kLevelColour[0], 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    captured_view v(0, 0, kSide, kSide, c.name);
    set_survey(v);
    if (c.mode == 0) v.grid_nx = v.grid_ny = 8;
    v.surface_mode = v.map_mode = c.mode;
    v.graph_cb();
    ASSERT_TRUE(next_frame(v));
    save(v.last, std::string("layer_") + c.name);
    EXPECT_TRUE(seen_near(v.last, c.x, c.y, c.want, c.along_x, c.reach))
        << colour_at(v.last, c.x, c.y);
  }
}

TEST_F(GlWidgetTest, FlatSurveyDrawsNoLayerAndNoNumberReachesOpenGl) {
  captured_view v(0, 0, kSide, kSide, "flat survey");
  TMatrix<double> d = value_equals_x();
  for (int i = 0; i < 121; ++i) d[i][2] = 7;  // a single value: its normalised heights are NaN
  v.set_input_data(d);
  v.surface_mode = 3;
  v.show_data = v.show_grid_points = v.show_cut_mesh = true;
  v.graph_cb();
  ASSERT_TRUE(next_frame(v));
  save(v.last, "flat_survey");
  EXPECT_EQ(colour_at(v.last, 0.1, 0.1), kBackground);
  EXPECT_EQ(colour_at(v.last, -0.3, -0.2), kBackground);
}

TEST_F(GlWidgetTest, DragTurnsTheViewAndTheLegendStaysPut) {
  captured_view v(0, 0, kSide, kSide, "drag");
  set_survey(v);
  v.rot_x = 30;
  v.graph_cb();
  ASSERT_TRUE(next_frame(v));
  const Frame before = v.last;

  Fl::e_x = 100, Fl::e_y = 100;
  EXPECT_EQ(v.handle(FL_PUSH), 1);
  Fl::e_x = 110, Fl::e_y = 105;
  EXPECT_EQ(v.handle(FL_DRAG), 1);
  EXPECT_FLOAT_EQ(v.rot_y, 2.0f);
  EXPECT_FLOAT_EQ(v.rot_x, 31.0f);
  ASSERT_TRUE(next_frame(v));
  save(v.last, "isolines_dragged");

  int changed = 0;
  for (std::size_t k = 0; k < before.rgb.size(); ++k) changed += before.rgb[k] != v.last.rgb[k];
  EXPECT_GT(changed, 100);
  for (int k = 0; k < 4; ++k) {
    const double x = -0.45 + 0.225 * (k + 0.5);
    EXPECT_EQ(colour_at(v.last, x, 0.575), colour_at(before, x, 0.575)) << "band " << k;
  }
}

// Needs no display: the window is never shown, so redraw() only marks it.
TEST(FlGlIsomesh, GraphCbInterpolatesAgainOnlyAfterLastInterpIsReset) {
  fl_gl_isomesh v(0, 0, 100, 100);
  set_survey(v);
  v.graph_cb();
  EXPECT_EQ(v.last_interp, 2);
  ASSERT_FALSE(v.grid_cells.polys.empty());
  ASSERT_FALSE(v.iso_lines.lines.empty());

  v.grid_cells = {};
  v.graph_cb();
  EXPECT_TRUE(v.grid_cells.polys.empty()) << "the grid was interpolated again";
  EXPECT_TRUE(v.iso_lines.lines.empty()) << "the isolines follow the current grid";

  v.last_interp = 3;
  v.graph_cb();
  EXPECT_EQ(v.grid_cells.polys.size(), 100u * 100u);

  v.interp_method = 1;
  v.graph_cb();
  EXPECT_EQ(v.last_interp, 1);
}

TEST(FlGlIsomesh, InitRestoresEveryDefault) {
  fl_gl_isomesh v(0, 0, 100, 100);
  v.rot_x = 65, v.show_model = true, v.show_map = false, v.bgColor(0.78f, 0.78f, 0.78f);
  v.grid_nx = 7, v.n_levels = 3, v.last_interp = 0, v.map_mode = 2;
  v.init();
  EXPECT_EQ(v.rot_x, 0);
  EXPECT_FALSE(v.show_model);
  EXPECT_TRUE(v.show_map);
  EXPECT_EQ(v.bg_rgb[0], 0.98f);
  EXPECT_EQ(v.grid_nx, 100u);
  EXPECT_EQ(v.n_levels, 40u);
  EXPECT_EQ(v.max_edges, 150000u);
  EXPECT_EQ(v.last_interp, 3);
  EXPECT_EQ(v.map_mode, 1);
}

}  // namespace
