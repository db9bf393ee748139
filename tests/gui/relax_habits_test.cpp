// Everyday habits of the desktop program: what a person set returns at the next start.
#include "relax_window_fixture.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/x.H>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "gui/main_layout.h"
#include "gui/regularised_form.h"

namespace relax_test {
namespace {

using orvanta::gui::FormField;
using orvanta::gui::Place;
using orvanta::gui::Rect;

class RelaxHabits : public RelaxWindow {
 protected:
  // Runs xdotool, then lets the window take the events it sent.
  static void xdotool(const std::string& arguments) {
    const std::string command = "timeout 5 xdotool " + arguments + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  }

  // A click of the real pointer on `widget` of `window`, near its left end, where a spinner's
  // or a value input's text lies.
  static void click(Fl_Window* window, Fl_Widget* widget) {
    xdotool("mousemove " + std::to_string(window->x_root() + widget->x() + 8) + ' ' +
            std::to_string(window->y_root() + widget->y() + widget->h() / 2) + " click 1");
  }

  // Keys sent to `window`, which gives them to its focused widget. Without a window manager
  // the focus follows the pointer, which xdotool cannot send keys to.
  static void keys(Fl_Window* window, const std::string& names) {
    xdotool("key --window " + std::to_string(fl_xid(window)) + ' ' + names);
  }

  // Clicks into a field, selects what it holds, types `text` over it key by key and leaves it
  // with Tab.
  static void type_over(Fl_Window* window, Fl_Widget* field, const std::string& text) {
    click(window, field);
    keys(window, "ctrl+a");
    xdotool("type --window " + std::to_string(fl_xid(window)) + " --delay 40 '" + text + "'");
    keys(window, "Tab");
  }

  // A drop of `text` over `widget`, delivered as the toolkit delivers one from the desktop:
  // enter, drag and release to the window, then the text pasted to the widget that took them.
  void drop(const std::string& text, Fl_Widget* widget) {
    Fl::e_x = widget->x() + 5, Fl::e_y = widget->y() + 5;
    Fl::e_x_root = Fl::e_x + window_->x(), Fl::e_y_root = Fl::e_y + window_->y();
    for (int event : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_RELEASE})
      EXPECT_EQ(Fl::handle(event, window_), 1) << event;
    ASSERT_NE(Fl::belowmouse(), nullptr);
    Fl::e_text = const_cast<char*>(text.c_str());
    Fl::e_length = int(text.size());
    Fl::belowmouse()->handle(FL_PASTE);
    settle();
  }

  // The widgets the layout places, in its order, found as a person finds them.
  std::vector<Fl_Widget*> placed() const {
    std::vector<Fl_Widget*> widgets(orvanta::gui::kPlaceCount);
    const auto put = [&widgets](Place p, Fl_Widget* w) { widgets[std::size_t(p)] = w; };
    put(Place::menu, menu());
    put(Place::field_map, ct3);
    put(Place::grade, gx->parent());
    put(Place::fitted_map, ct4);
    put(Place::ajuste, _btt_grp);
    put(Place::model_view, ct5);
    put(Place::zoom, zoo->parent());
    put(Place::vertical_pan, child_labelled("V."));
    put(Place::horizontal_pan, child_labelled("H."));
    put(Place::rede, ps->parent());
    put(Place::exaggeration, exa);
    put(Place::satellite, alt->parent());
    put(Place::log, browser1);
    for (int i = 0; i < window_->children(); ++i)
      if (dynamic_cast<Fl_Progress*>(window_->child(i))) put(Place::work_bar, window_->child(i));
    put(Place::cancel, child_labelled("Cancelar"));
    put(Place::convergence, convergence);
    put(Place::hover, hover_status);
    return widgets;
  }

  void expect_layout(int w, int h) const {
    const orvanta::gui::MainLayout layout = orvanta::gui::main_layout(w, h);
    const std::vector<Fl_Widget*> widgets = placed();
    for (std::size_t p = 0; p < widgets.size(); ++p) {
      ASSERT_NE(widgets[p], nullptr) << p;
      const Rect at{widgets[p]->x(), widgets[p]->y(), widgets[p]->w(), widgets[p]->h()};
      EXPECT_TRUE(at == layout[p]) << w << "x" << h << " place " << p << " at " << at.x << ","
                                   << at.y << " " << at.w << "x" << at.h;
    }
  }

  Fl_Window* open_dialog() {
    pick("&Modelo/Inversão regularizada...");
    return window_titled("Inversão regularizada");
  }

  static Fl_Input* field(Fl_Window* dialog, FormField f) {
    return static_cast<Fl_Input*>(labelled(dialog, orvanta::gui::describe(f).label));
  }

  // The first run, in a process of its own that ends as a killed one would, writing nothing at
  // its exit: Grade y, Rede nx, Vôo and one field and one check box of the dialog changed with
  // the real keyboard and pointer, and a file chosen in another folder with Ctrl+O. Returns 0
  // when every change took, else says on stderr which did not.
  int first_session(const fs::path& chosen) {
    start();
    type_over(window_, gy, "50");
    type_over(window_, dx, "12");
    type_over(window_, alt, "0.5");
    Fl_Window* dialog = open_dialog();
    if (!dialog) return std::fprintf(stderr, "no dialog\n"), 1;
    type_over(dialog, field(dialog, FormField::floor), "0.2");
    click(dialog, labelled(dialog, "Ponderação em profundidade"));
    dialog->hide();
    // The chooser runs a loop of its own: a helper in the background types the file's name.
    const std::string chooser =
        "(for i in $(seq 100); do id=$(xdotool search --name '^Select file$' | head -n 1); "
        "[ -n \"$id\" ] && break; sleep 0.1; done; [ -n \"$id\" ] || exit; sleep 0.3; "
        "xdotool key --window $id End; xdotool type --window $id --delay 60 '" +
        chosen.string() + "'; sleep 0.3; xdotool key --window $id Return) >/dev/null 2>&1 &";
    std::system(chooser.c_str());
    click(window_, browser1);  // out of the fields, which keep Ctrl keys of their own
    keys(window_, "ctrl+o");
    for (int i = 0; i < 500 && numero == 0; ++i) Fl::wait(0.02);
    settle();
    const auto value_of = [dialog](FormField f) { return std::string(field(dialog, f)->value()); };
    const bool took = gy->value() == 50 && dx->value() == 12 && alt->value() == 0.5 &&
                      value_of(FormField::floor) == "0.2" &&
                      static_cast<Fl_Check_Button*>(labelled(dialog, "Ponderação em profundidade"))
                              ->value() == 0 &&
                      numero == 2;
    if (!took)
      std::fprintf(stderr, "gy %g dx %g alt %g floor %s file %s\n", gy->value(), dx->value(),
                   alt->value(), value_of(FormField::floor).c_str(), file_.c_str());
    return took ? 0 : 1;
  }
};

TEST_F(RelaxHabits, WhatWasSetReturnsAtTheNextStart) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  fs::create_directories(folder_ / "survey");
  fs::copy_file(kFixtures + "two_stations.xyz", folder_ / "survey" / "stations.xyz");
  const pid_t child = fork();
  if (child == 0) _exit(first_session("survey/stations.xyz"));
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed";

  start();
  EXPECT_EQ(std::vector<double>({gx->value(), gy->value(), lv->value()}),
            std::vector<double>({100, 50, 40}));
  EXPECT_EQ(std::vector<double>({ps->value(), dx->value(), dy->value(), dz->value(), ro->value()}),
            std::vector<double>({5, 12, 10, 2, 40}));
  EXPECT_EQ(alt->value(), 0.5);
  EXPECT_EQ(directory_.back(), '/');
  EXPECT_TRUE(fs::equivalent(directory_, folder_ / "survey")) << directory_;
  Fl_Window* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(field(dialog, FormField::floor)->value(), "0.2");
  EXPECT_STREQ(field(dialog, FormField::fraction)->value(),
               orvanta::gui::describe(FormField::fraction).default_text);
  EXPECT_EQ(static_cast<Fl_Check_Button*>(labelled(dialog, "Ponderação em profundidade"))->value(),
            0);
}

// A damaged or hand-edited preferences file: each value it spoils keeps its default, the good
// ones return, and a file named on the command line chooses the folder.
TEST_F(RelaxHabits, SpoiltKeptValuesGiveTheDefaults) {
  fs::create_directories(folder_ / ".fltk" / "orvanta");
  fs::create_directories(folder_ / "kept");
  std::ofstream(folder_ / ".fltk" / "orvanta" / "orvanta_relax.prefs")
      << "; FLTK preferences file format 1.0\n; vendor: orvanta\n; application: orvanta_relax\n\n"
         "[.]\n\n[./grade]\n\nx:99999\ny:abc\nlevels:20\n\n"
         "[./rede]\n\nstep:0\nnx:12.5\nny:7\nnz:\niterations:1e999\n\n"
         "[./sensor]\n\nheight:nan\n\n"
         "[./open]\n\nfolder:" << (folder_ / "kept").string() << "\n\n"
      << "[./regularised]\n\nfloor:-1\nupper:zz\nlower:-50\ndepth_weighting:maybe\n"
         "padded_mesh:1\n\x01\x02\xff junk without a colon\n[broken\n";
  start({kFixtures + "two_stations.xyz"});
  EXPECT_EQ(std::vector<double>({gx->value(), gy->value(), lv->value()}),
            std::vector<double>({100, 100, 20}));
  EXPECT_EQ(std::vector<double>({ps->value(), dx->value(), dy->value(), dz->value(), ro->value()}),
            std::vector<double>({5, 10, 7, 2, 40}));
  EXPECT_EQ(alt->value(), 0.0002);
  EXPECT_EQ(directory_, kFixtures);
  Fl_Window* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(field(dialog, FormField::floor)->value(), "0.05");
  EXPECT_STREQ(field(dialog, FormField::upper)->value(), "1000");
  EXPECT_STREQ(field(dialog, FormField::lower)->value(), "-50");
  EXPECT_EQ(static_cast<Fl_Check_Button*>(labelled(dialog, "Ponderação em profundidade"))->value(),
            1);
  EXPECT_EQ(static_cast<Fl_Check_Button*>(
                labelled(dialog, "Malha com bordas (senão, a malha da Rede da janela)"))
                ->value(),
            1);
}

// A file dropped anywhere on the window opens as a chosen one does, even over a field that
// would take text; drops that name no usable file are red lines, and a drop waits for no run.
TEST_F(RelaxHabits, AStationFileDroppedOnTheWindowOpens) {
  start();
  const fs::path folder = folder_ / "my survey";
  fs::create_directories(folder);
  fs::copy_file(kSample, folder / "São Paulo.xyz");
  const std::string address = "file://" + folder_.string() + "/my%20survey/S%C3%A3o%20Paulo.xyz";
  drop(address + "\r\nfile:///elsewhere/other.xyz\r\n", gx);
  EXPECT_EQ(numero, 300);
  EXPECT_EQ(file_, (folder / "São Paulo.xyz").string());
  EXPECT_EQ(directory_, folder.string() + "/");
  EXPECT_EQ(gx->value(), 100);
  EXPECT_NE(log().front().find("Nº de datos leidos del archivo de entrada: 300"), std::string::npos);
  pick("&Arquivo/&Plotar");
  EXPECT_GT(coloured_pixels(capture(ct3->x(), ct3->y(), ct3->w(), ct3->h())), 500);

  const struct {
    const char* text;
    std::string says;
  } refused[] = {
      {"https://example.org/stations.xyz", "no es un archivo local"},
      {"file:///no/such/survey.xyz", "No se pudo abrir el archivo /no/such/survey.xyz"},
      {"\r\n", "no nombra ningun archivo"},
  };
  for (const auto& r : refused) {
    drop(r.text, ct5);
    EXPECT_EQ(log().back().rfind("@C1@s@i@b ", 0), 0u) << log().back();
    EXPECT_NE(log().back().find(r.says), std::string::npos) << log().back();
    EXPECT_EQ(numero, 300);
  }

  menu()->picked(menu()->find_item("&Modelo/&Inversão"));
  ASSERT_TRUE(work_in_progress());
  const std::size_t before = log().size();
  drop(address, browser1);
  ASSERT_GT(log().size(), before);
  EXPECT_NE(log()[before].find("Abrir: hay un trabajo en curso"), std::string::npos)
      << log()[before];
}

// The plots grow with the window while the controls keep their size beside them; a map drawn
// afterwards fills the bigger plot, and the moved controls answer the real pointer.
TEST_F(RelaxHabits, ThePlotsFollowTheWindowsSize) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  start({kSample});
  expect_layout(800, 500);
  xdotool("windowsize " + std::to_string(fl_xid(window_)) + " 1200 800");
  for (int i = 0; i < 100 && window_->w() != 1200; ++i) Fl::wait(0.02);
  ASSERT_EQ(window_->w(), 1200);
  ASSERT_EQ(window_->h(), 800);
  expect_layout(1200, 800);

  pick("&Arquivo/&Plotar");
  const Picture map = capture(ct3->x(), ct3->y(), ct3->w(), ct3->h());
  int beyond = 0;  // coloured pixels where the plot of 200 x 230 ended
  for (int y = 0; y < map.h; ++y)
    for (int x = 0; x < map.w; ++x) {
      const auto c = map.at(x, y);
      beyond += (x >= 200 || y >= 230) && std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 100;
    }
  EXPECT_GT(beyond, 2000);

  // The up arrows of "nx" and "Exa", at their new places.
  for (Fl_Spinner* spinner : {dx, exa}) {
    xdotool("mousemove " + std::to_string(window_->x_root() + spinner->x() + spinner->w() - 4) +
            ' ' + std::to_string(window_->y_root() + spinner->y() + 4) + " click 1");
  }
  EXPECT_EQ(dx->value(), 11);
  EXPECT_DOUBLE_EQ(exa->value(), 1.1);
}

}  // namespace
}  // namespace relax_test
