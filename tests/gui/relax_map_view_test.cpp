// The maps as a person reads them: the value under the pointer, moved there by real X events,
// and the residual map's colours around zero.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "contour_view.h"
#include "gui/exports.h"
#include "relax_window_fixture.h"

namespace relax_test {
namespace {

// A plane, which the triangles and the grid cells interpolate exactly, so that the value read
// anywhere on the map is the plane's there.
double plane(double x, double y) { return 2 + 0.5 * x - 0.3 * y; }

constexpr double kWidth = 10, kHeight = 8;

// 15 x 13 stations over [0, 10] x [0, 8], nudged off a regular grid so that no four are on a
// circle.
void write_plane_survey(const fs::path& file) {
  std::ofstream out(file);
  for (int j = 0; j < 13; ++j)
    for (int i = 0; i < 15; ++i) {
      const double x = i * kWidth / 14 + (j % 3 == 1 ? 0.11 : 0.0) * (i > 0 && i < 14);
      const double y = j * kHeight / 12 + (i % 2 == 1 ? 0.07 : 0.0) * (j > 0 && j < 12);
      out << x << ' ' << y << ' ' << plane(x, y) << '\n';
    }
}

struct Shown {
  double x = NAN, y = NAN, value = NAN;
};

Shown parse_status() {
  Shown s;
  const char* text = hover_status->label();
  if (text) std::sscanf(text, "x = %lf y = %lf valor = %lf", &s.x, &s.y, &s.value);
  return s;
}

class MapView : public RelaxWindow {
 protected:
  // The pixel of the unrotated, unzoomed map `plot` at which data point (x, y) is drawn.
  static std::array<int, 2> pixel_of(const fl_gl_isomesh& plot, double x, double y) {
    const auto e = orvanta::contour::ortho_extents(plot.w(), plot.h());
    const auto centre = [&plot](int k) {
      return (plot.data_limits[k][0] + plot.data_limits[k][1]) / 2;
    };
    const double xn = (x - centre(0)) / plot.xy_range, yn = (y - centre(1)) / plot.xy_range;
    return {int((xn - e.left) / (e.right - e.left) * plot.w()),
            int((e.top - yn) / (e.top - e.bottom) * plot.h())};
  }

  // Moves the real pointer over (x, y) of `plot` and returns what the status line says.
  Shown hover(fl_gl_isomesh& plot, double x, double y) {
    const auto p = pixel_of(plot, x, y);
    const std::string move = "xdotool mousemove " + std::to_string(plot.x_root() + p[0]) + ' ' +
                             std::to_string(plot.y_root() + p[1]);
    EXPECT_EQ(std::system(move.c_str()), 0);
    settle();
    return parse_status();
  }

  void start_with_plane() {
    write_plane_survey(folder_ / "plane.xyz");
    start({(folder_ / "plane.xyz").string()});
    pick("&Arquivo/&Plotar");
  }
};

TEST_F(MapView, HoverShowsThePositionAndTheMapValueUnderThePointer) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  start_with_plane();
  // One pixel is 1.2 / 200 of the wider side, 10 km.
  const double pixel = 1.2 / 200 * kWidth;
  for (const auto& [x, y] : {std::array<double, 2>{5, 4}, {7.1428571, 2}, {2.5, 6.1}}) {
    const Shown s = hover(*ct3, x, y);
    EXPECT_NEAR(s.x, x, pixel) << hover_status->label();
    EXPECT_NEAR(s.y, y, pixel) << hover_status->label();
    EXPECT_NEAR(s.value, plane(s.x, s.y), 1e-4) << hover_status->label();
  }
  // Off the stations' hull there is a position but no value; off the plot, nothing.
  const Shown outside = hover(*ct3, -0.5, 4);
  EXPECT_NEAR(outside.x, -0.5, pixel);
  EXPECT_NE(std::string(hover_status->label()).find("sem valor"), std::string::npos);
  ASSERT_EQ(std::system("xdotool mousemove 790 5"), 0);
  settle();
  EXPECT_STREQ(hover_status->label(), "");
}

// The fit is exact along x = 4 and off elsewhere by x - 4: white there, blue to the left and
// red to the right, the colour limits symmetric (-6 .. 6, so x = 0 is not the deepest blue).
TEST_F(MapView, ResidualMapIsWhiteWhereTheFitIsExactAndBlueOrRedWhereItIsOff) {
  start_with_plane();
  pick("&Modelo/Mapa de resíduos");
  EXPECT_NE(log().back().find("no hay campo ajustado"), std::string::npos) << log().back();

  Ggm = TMatrix<double>(std::size_t(numero), 1);
  for (int r = 0; r < numero; ++r) Ggm[r][0] = d[r][2] - (d[r][0] - 4);
  fitted_stations = orvanta::gui::relaxation_survey(d, 0);
  show_fitted_field();
  _btt_grp->do_callback();
  EXPECT_TRUE(residual_view());
  const auto colour_at = [this](double x, double y) {
    const auto p = pixel_of(*ct4, x, y);
    return capture(ct4->x() + p[0], ct4->y() + p[1], 1, 1).at(0, 0);
  };
  for (const double y : {1.0, 4.0, 7.0}) {
    const auto white = colour_at(4, y);
    EXPECT_GT(std::min({white[0], white[1], white[2]}), 225) << y;
    const auto red = colour_at(9.7, y);
    EXPECT_GT(red[0], 200) << y;
    EXPECT_LT(std::max(red[1], red[2]), 60) << y;
    const auto blue = colour_at(0.3, y);
    EXPECT_GT(blue[2], 200) << y;
    EXPECT_GT(blue[0], 60) << y;  // -3.7 of -6: a pale blue
    EXPECT_LT(blue[0], 140) << y;
    EXPECT_EQ(blue[0], blue[1]) << y;
  }

  if (std::system("command -v xdotool >/dev/null") == 0) {
    const Shown s = hover(*ct4, 4, 4);
    EXPECT_NEAR(s.value, s.x - 4, 1e-4) << hover_status->label();
  }

  // Back to the fit: the fitted values, as isolines in the rgb palette.
  pick("&Modelo/Mapa de resíduos");
  EXPECT_FALSE(residual_view());
  double lowest = INFINITY;
  for (int r = 0; r < numero; ++r) lowest = std::min(lowest, Ggm[r][0]);
  EXPECT_EQ(ct4->data_limits[2][0], lowest);
  EXPECT_EQ(ct4->map_mode, 1);
  EXPECT_EQ(ct4->ramp.palette_id, 4u);
}

// Opening a file of more stations after a run once ended the program (an index beyond the
// fit's rows) when the residual map was asked for; the map shows the fit's own stations.
TEST_F(MapView, ResidualMapAfterALargerFileShowsTheFitsOwnStations) {
  {
    std::ifstream sample(kSample);
    std::ofstream few(folder_ / "few.xyz");
    std::string line;
    for (int r = 0; r < 40 && std::getline(sample, line); ++r) few << line << '\n';
  }
  start({(folder_ / "few.xyz").string()});
  pick("&Modelo/&Inversão");
  ASSERT_EQ(Ggm.n_rows, 40u);
  load(kSample);
  ASSERT_EQ(numero, 300);

  pick("&Modelo/Mapa de resíduos");
  EXPECT_TRUE(residual_view());
  ASSERT_EQ(ct4->data_limits.n_rows, 3u);
  // The residuals of the 40 fitted stations, observed there minus fitted.
  double lowest = INFINITY;
  for (int r = 0; r < 40; ++r)
    lowest = std::min(lowest, fitted_stations.stations[std::size_t(r)].value - Ggm[r][0]);
  EXPECT_EQ(ct4->data_limits[2][0], lowest);
}

// A real Escape over the main window leaves it open with its data; over a dialog it closes it.
TEST_F(MapView, EscapeLeavesTheMainWindowOpen) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  start_with_plane();
  const auto press_escape_over = [](const Fl_Window& w) {
    const std::string keys = "xdotool mousemove " + std::to_string(w.x_root() + w.w() / 2) + ' ' +
                             std::to_string(w.y_root() + w.h() / 2) + " key Escape";
    EXPECT_EQ(std::system(keys.c_str()), 0);
    settle();
  };
  press_escape_over(*window_);
  EXPECT_TRUE(window_->shown());
  EXPECT_EQ(numero, 195);

  pick("&Ajuda/Manual");
  ASSERT_TRUE(manual->visible());
  Fl_Window* help = Fl::first_window();
  ASSERT_NE(help, window_);
  press_escape_over(*help);
  EXPECT_FALSE(manual->visible());
  EXPECT_TRUE(window_->shown());
}

}  // namespace
}  // namespace relax_test
