// Long work in the worker: the window keeps drawing and answering its menus, the progress bar
// moves, races are refused, and "Cancelar" leaves the earlier model and its file as they were;
// the regularised inversion's dialog, its refusals and its results.
#include "relax_window_fixture.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>

#include <chrono>

#include "gui/regularised_form.h"

namespace {

using namespace relax_test;

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RelaxBackground : public RelaxWindow {
 protected:
  Fl_Progress* bar() const {
    for (int i = 0; i < window_->children(); ++i)
      if (auto* p = dynamic_cast<Fl_Progress*>(window_->child(i))) return p;
    return nullptr;
  }

  // Lets the window run for a moment without waiting for the worker.
  static void run_for(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) Fl::wait(0.02);
  }

  // Runs the window until `done` holds, at most a minute.
  template <class Done>
  static bool run_until(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < end) Fl::wait(0.02);
    return done();
  }

  // A click of the primary button at (x, y) of the main window, as the toolkit delivers it.
  void click(int x, int y) {
    Fl::e_x = x, Fl::e_y = y, Fl::e_x_root = x + window_->x(), Fl::e_y_root = y + window_->y();
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::handle(FL_PUSH, window_);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, window_);
  }

  void start_menu(const char* path) { menu()->picked(menu()->find_item(path)); }
};

// Pixels of a plot that are clearly red, and clearly blue.
std::pair<int, int> red_and_blue(const Picture& p) {
  int red = 0, blue = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const auto c = p.at(x, y);
      red += c[0] > 180 && c[1] < 90 && c[2] < 90;
      blue += c[2] > 180 && c[0] < 90 && c[1] < 90;
    }
  return {red, blue};
}

// G of 250,000 cubes over the 300 stations (600 MB) takes several seconds to build on two
// cores, a block of stations at a time.
void ask_for_a_long_run() { dx->value(250), dy->value(250), dz->value(4); }

TEST_F(RelaxBackground, TheWindowAnswersDuringALongRunAndCancelKeepsTheEarlierModel) {
  start({kSample});
  pick("&Modelo/&Inversão");
  ASSERT_EQ(mo, 200);
  const std::string model_file = file_bytes(folder_ / "modelo.txt");
  const std::vector<orvanta::gui::CubeCorners> records(Mod.begin(), Mod.begin() + mo);
  const TMatrix<double> field = Ggm;
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->value(), 0.0f);

  ask_for_a_long_run();
  start_menu("&Modelo/&Inversão");
  ASSERT_TRUE(work_in_progress());
  ASSERT_TRUE(run_until([&] { return bar()->value() > 0; })) << "no progress reported";
  const float first = bar()->value();
  const std::string stage = bar()->label() ? bar()->label() : "";
  EXPECT_EQ(stage.rfind("Sensibilidade ", 0), 0u) << stage;

  // The old model is redrawn from the menu while the new one is computed.
  ct5->rot_x = 10;
  start_menu("&Modelo/&Desenho");
  run_for(0.3);
  EXPECT_EQ(ct5->rot_x, 65.0f);
  EXPECT_EQ(dom.n_rows, 1600u);
  EXPECT_TRUE(work_in_progress());

  // A second inversion and another file would race the run: refused in red.
  for (const char* path : {"&Modelo/&Inversão", "&Arquivo/&Abrir"}) {
    start_menu(path);
    EXPECT_EQ(log().back().rfind("@C1@s@i@b ", 0), 0u) << log().back();
    EXPECT_NE(log().back().find("trabajo en curso"), std::string::npos) << log().back();
  }

  ASSERT_TRUE(run_until([&] { return bar()->value() > first; })) << "the bar did not move";
  ASSERT_TRUE(work_in_progress()) << "the run ended before it could be cancelled";
  click(462, 390);  // "Cancelar"
  settle();
  EXPECT_FALSE(work_in_progress());
  EXPECT_NE(log().back().find("cancelado"), std::string::npos) << log().back();
  EXPECT_EQ(mo, 200);
  EXPECT_TRUE(std::equal(records.begin(), records.end(), Mod.begin()));
  EXPECT_EQ(Ggm.n_rows, field.n_rows);
  EXPECT_EQ(Ggm[0][0], field[0][0]);
  EXPECT_EQ(file_bytes(folder_ / "modelo.txt"), model_file);
  EXPECT_EQ(bar()->value(), 0.0f);

  // After the cancel the program runs the next request as before.
  dx->value(10), dy->value(10), dz->value(2), ro->value(40);
  pick("&Modelo/&Inversão");
  EXPECT_EQ(mo, 200);
}

TEST_F(RelaxBackground, LoadingAndGriddingRunBesideTheWindow) {
  start();
  load_station_file(kSample);
  EXPECT_TRUE(work_in_progress());
  EXPECT_EQ(numero, 0);  // published once read
  settle();
  EXPECT_EQ(numero, 300);

  start_menu("&Arquivo/&Plotar");
  EXPECT_TRUE(work_in_progress());
  EXPECT_FALSE(ct3->data_ready);
  settle();
  EXPECT_TRUE(ct3->data_ready);
  EXPECT_EQ(ct3->grid_cells.polys.empty(), false);
  EXPECT_GT(coloured_pixels(capture(5, 35, 200, 230)), 500);
}

TEST_F(RelaxBackground, RegularisedInversionFromItsDialogFillsTheViewsAndTheFile) {
  using orvanta::gui::FormField;
  start({kSample});
  pick("&Modelo/Inversão regularizada...");
  Fl_Window* dialog = window_titled("Inversão regularizada");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->shown());
  auto* floor = static_cast<Fl_Input*>(
      labelled(dialog, orvanta::gui::describe(FormField::floor).label));
  Fl_Widget* run = labelled(dialog, "Inverter");
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(floor->tooltip(), nullptr);

  // Letters and a negative uncertainty: a red line naming the field, and no run.
  for (const char* typed : {"abc", "-0.05"}) {
    floor->value(typed);
    run->do_callback();
    settle();
    EXPECT_EQ(log().back().rfind("@C1@s@i@b Incerteza mínima", 0), 0u) << log().back();
    EXPECT_NE(floor->color(), FL_BACKGROUND2_COLOR);
    EXPECT_EQ(mo, 0);
    EXPECT_FALSE(fs::exists(folder_ / "modelo.txt"));
  }

  floor->value("0.05");
  run->do_callback();
  EXPECT_TRUE(work_in_progress());
  settle();
  EXPECT_EQ(floor->color(), FL_BACKGROUND2_COLOR);
  EXPECT_EQ(mo, 200);
  bool summary = false, notice = false;
  for (const auto& line : log()) {
    summary |= line.find("inversion regularizada: ") != std::string::npos;
    // The sample reaches y = 79.5 km, beyond the default "Rede" of 10 x 10 cubes of 5 km.
    notice |= line.find("aviso: las estaciones (x 0.057 a 39.931 km, y 0.019 a 79.541 km) salen "
                        "de la malla (x 0 a 50 km, y 0 a 50 km)") != std::string::npos;
  }
  EXPECT_TRUE(summary);
  EXPECT_TRUE(notice);
  std::ifstream model_file(folder_ / "modelo.txt");
  std::string first_line;
  std::getline(model_file, first_line);
  EXPECT_EQ(first_line, " numero de cubos en modelo: 200");

  labelled(dialog, "Fechar")->do_callback();
  settle();
  EXPECT_GT(coloured_pixels(capture(302, 2, 496, 380)), 2000);
  const auto [red, blue] = red_and_blue(capture(700, 437, 96, 60));
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  _btt_grp->do_callback();
  EXPECT_GT(coloured_pixels(capture(5, 267, 200, 230)), 500);
  EXPECT_EQ(e[0][2], Ggm[0][0]);
}

}  // namespace
