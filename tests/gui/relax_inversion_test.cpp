// An inversion from the menu, the fitted map, and the model view's controls.
#include "relax_window_fixture.h"

#include <FL/Fl_Dial.H>
#include <FL/Fl_Valuator.H>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

using namespace relax_test;

std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The places of the fitted-data plot and of the model view in the main window.
constexpr int kFittedX = 5, kFittedY = 267, kViewX = 302, kViewY = 2, kViewW = 496, kViewH = 380;

TEST_F(RelaxWindow, InversionLogsWritesTheModelAndShowsIt) {
  start({kSample});
  pick("&Arquivo/&Plotar");
  const Picture empty_view = capture(kViewX, kViewY, kViewW, kViewH);
  EXPECT_EQ(coloured_pixels(empty_view), 0);

  testing::internal::CaptureStdout();
  const std::size_t before = log().size();
  pick("&Modelo/&Inversão");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " elementos=200\n");

  const auto lines = log();
  std::string added;
  for (std::size_t i = std::min(before, lines.size()); i < lines.size(); ++i)
    added += lines[i] + '\n';
  ASSERT_EQ(lines.size(), before + 4) << added;
  EXPECT_EQ(lines[before].rfind("@C4@s@i@b valor de error es: ", 0), 0u) << lines[before];
  EXPECT_EQ(lines[before + 1], "@C4@s@i@b  elementos en grilla: 200\n");
  EXPECT_EQ(lines[before + 2], "@C4@s@i@b valores minimo y maximo de densidades en el modelo:");
  EXPECT_EQ(lines[before + 3].rfind("@C4@s@i@b ", 0), 0u);
  EXPECT_EQ(mo, 200);
  EXPECT_TRUE(_btt_grp->active());

  const auto model = file_lines(folder_ / "modelo.txt");
  ASSERT_EQ(model.size(), 402u);
  EXPECT_EQ(model[0], " numero de cubos en modelo: 200");
  EXPECT_EQ(model[1].size(), 143u);
  EXPECT_EQ(model[201], " densidades ");
  EXPECT_EQ(dom.n_rows, 1600u);

  // The block diagram shows cube colours; the fitted map waits for "Ajuste".
  const Picture view = capture(kViewX, kViewY, kViewW, kViewH);
  EXPECT_GT(coloured_pixels(view), 2000);
  EXPECT_EQ(coloured_pixels(capture(kFittedX, kFittedY, 200, 230)), 0);
  _btt_grp->do_callback();
  EXPECT_GT(coloured_pixels(capture(kFittedX, kFittedY, 200, 230)), 500);
  EXPECT_EQ(e.n_rows, std::size_t(numero));
  EXPECT_EQ(e[0][2], Ggm[0][0]);

  fs::create_directories(ORVANTA_ARTEFACTS);
  std::ofstream shot(fs::path(ORVANTA_ARTEFACTS) / "model_view.ppm", std::ios::binary);
  shot << "P6\n" << view.w << ' ' << view.h << "\n255\n";
  shot.write(reinterpret_cast<const char*>(view.rgb.data()), std::streamsize(view.rgb.size()));
}

// The model view's background, 0.78 grey.
bool background(const std::array<int, 3>& c) {
  return std::all_of(c.begin(), c.end(), [](int v) { return std::abs(v - 199) <= 1; });
}

// A model much wider than deep or long, which the scene's unit box used to cut at the right.
TEST_F(RelaxWindow, ModelArrivesFittedToItsPanel) {
  start({kSample});
  dx->value(40), dy->value(6), dz->value(3);
  pick("&Modelo/&Inversão");
  ASSERT_EQ(mo, 720);
  const Picture view = capture(kViewX, kViewY, kViewW, kViewH);
  // A frame 3 pixels wide just inside the panel, less the density legend's swatches at its
  // top (x -0.5 .. 0.49 of the panel's -0.78 .. 0.78).
  constexpr int kFrame = 3, kLegendLeft = 88, kLegendRight = 405;
  int foreign = 0;
  for (int y = 0; y < view.h; ++y)
    for (int x = 0; x < view.w; ++x) {
      const bool frame = x < kFrame || x >= view.w - kFrame || y >= view.h - kFrame ||
                         (y < kFrame && (x < kLegendLeft || x > kLegendRight));
      foreign += frame && !background(view.at(x, y));
    }
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(coloured_pixels(view), view.w * view.h / 12);
}

TEST_F(RelaxWindow, ModelViewControlsChangeThePicture) {
  start({kSample});
  pick("&Modelo/&Inversão");
  // The run's worker made the view's input; Desenho makes it again in the window.
  const Picture arrived = capture(kViewX, kViewY, kViewW, kViewH);
  ct5->rot_x = 10;  // as a drag would leave it
  pick("&Modelo/&Desenho");
  EXPECT_EQ(ct5->rot_x, 65.0f);
  EXPECT_EQ(ct5->rot_y, 20.0f);
  const Picture plain = capture(kViewX, kViewY, kViewW, kViewH);
  EXPECT_TRUE(plain == arrived);

  exa->value(2.5);
  pick("&Modelo/&Desenho");
  EXPECT_FLOAT_EQ(ct5->model_exaggeration, 2.5f);
  const Picture exaggerated = capture(kViewX, kViewY, kViewW, kViewH);
  EXPECT_FALSE(exaggerated == plain);

  testing::internal::CaptureStdout();
  zoo->value(1.5);
  zoo->do_callback();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.5     \r");
  EXPECT_FLOAT_EQ(ct5->zoom, 1.5f);
  const Picture zoomed = capture(kViewX, kViewY, kViewW, kViewH);
  EXPECT_FALSE(zoomed == exaggerated);

  // The pan rollers move the model at once.
  for (const char* label : {"H.", "V."}) {
    auto* roller = static_cast<Fl_Valuator*>(child_labelled(label));
    ASSERT_NE(roller, nullptr) << label;
    roller->value(0.3);
    roller->do_callback();
  }
  EXPECT_FLOAT_EQ(ct5->pan_x, 0.3f);
  EXPECT_FLOAT_EQ(ct5->pan_y, 0.3f);
  EXPECT_FALSE(capture(kViewX, kViewY, kViewW, kViewH) == zoomed);
}

TEST_F(RelaxWindow, InversionRefusalsLeaveARedLineAndTheProgramRunning) {
  start();
  pick("&Modelo/&Desenho");  // no model yet: an empty view, nothing fails
  EXPECT_EQ(dom.n_rows, 0u);

  pick("&Modelo/&Inversão");
  EXPECT_EQ(log().back().rfind("@C1@s@i@b ", 0), 0u) << log().back();
  EXPECT_NE(log().back().find("no hay datos"), std::string::npos) << log().back();
  EXPECT_FALSE(_btt_grp->active());

  // The largest grid of the controls over 30,000 stations would need 1.2 TB.
  {
    std::ofstream dense(folder_ / "dense.xyz");
    for (int s = 0; s < 30000; ++s)
      dense << s % 200 * 0.25 << ' ' << s / 200 * 0.25 << ' ' << s % 7 << '\n';
  }
  load((folder_ / "dense.xyz").string());
  ASSERT_EQ(numero, 30000);
  dx->value(500), dy->value(500), dz->value(20);
  pick("&Modelo/&Inversão");
  EXPECT_EQ(
      log().back().rfind("@C1@s@i@b memoria insuficiente: 30000 estaciones y 5000000 cubos", 0), 0u)
      << log().back();
  EXPECT_EQ(mo, 0);
  EXPECT_FALSE(fs::exists(folder_ / "modelo.txt"));

  load(kSample);

  // A model file that cannot be written is reported; the model still reaches the view.
  dx->value(10), dy->value(10), dz->value(2);
  fs::create_directory(folder_ / "modelo.txt");
  pick("&Modelo/&Inversão");
  EXPECT_EQ(mo, 200);
  bool reported = false;
  for (const auto& line : log())
    reported |= line.rfind("@C1@s@i@b ", 0) == 0 && line.find("modelo.txt") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(dom.n_rows, 1600u);
}

}  // namespace
