// The desktop program's main module: its state, the main window and the menu.
#include "orvanta_relax.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Roller.H>

#include <cstdio>
#include <filesystem>

#include "common/pending_file.h"
#include "export_callbacks.h"
#include "gui/main_window.h"
#include "gui/remembered_settings.h"

fl_gl_isomesh* ct3 = nullptr;
fl_gl_isomesh* ct4 = nullptr;
fl_gl_isomesh* ct5 = nullptr;
Fl_Browser* browser1 = nullptr;
Fl_Light_Button* _btt_grp = nullptr;
Fl_Value_Input *gx = nullptr, *gy = nullptr, *lv = nullptr, *alt = nullptr;
Fl_Spinner *ps = nullptr, *dx = nullptr, *dy = nullptr, *dz = nullptr, *ro = nullptr,
           *exa = nullptr;
Fl_Dial* zoo = nullptr;
Fl_Help_Dialog *manual = nullptr, *escribas = nullptr;
ConvergencePlot* convergence = nullptr;
Fl_Box* hover_status = nullptr;

TMatrix<double> d;
TMatrix<double> e;
int numero = 0;
TMatrix<double> Ggm;
TMatrix<double> dom;
std::vector<orvanta::gui::CubeCorners> Mod;
int mo = 0;
orvanta::model::CubeModel shown_model;
orvanta::model::Survey fitted_stations;
int abci = 0, orde = 0, prof = 0, dist = 0, iter = 0;
double alts = 0;
std::string file_;
std::string directory_ = "./";

namespace {

// The one station file that may follow the toolkit's options on the command line.
std::string command_line_file;

int take_station_file(int argc, char** argv, int& i) {
  if (i < argc && argv[i][0] != '-' && command_line_file.empty()) {
    command_line_file = argv[i++];
    return 1;
  }
  return 0;
}

void add_menu(Fl_Menu_Bar* bar) {
  bar->add("&Arquivo/&Abrir", "^o", openCallback, nullptr, 0);
  bar->add("&Arquivo/&Plotar", "^p", plotCallback, nullptr, FL_MENU_DIVIDER);
  bar->add("&Arquivo/Exportar/Modelo UBC (malha e modelo)...", 0, export_ubc_callback, nullptr, 0);
  bar->add("&Arquivo/Exportar/Modelo VTK (.vtr)...", 0, export_vtr_callback, nullptr, 0);
  bar->add("&Arquivo/Exportar/Modelo CSV...", 0, export_model_csv_callback, nullptr, 0);
  bar->add("&Arquivo/Exportar/Dados CSV (observado, ajustado, resíduo)...", 0, export_data_callback,
           nullptr, 0);
  bar->add("&Arquivo/Exportar/Imagem PNG...", 0, export_picture_callback, nullptr, 0);
  bar->add("&Programa/&Autores", "^u", autorCallback, nullptr, 0);
  bar->add("&Programa/&Sair", "^q", MyMenuCallback, nullptr, 0);
  bar->add("&Ajuda/Manual", "^m", manualCallback, nullptr, 0);
  bar->add("&Ajuda/Google", 0, MyMenuCallback, nullptr, 0);
  bar->add("&Modelo/&Inversão", "^i", inversion_callback, nullptr, 0);
  bar->add("&Modelo/&Desenho", "^d", modCallback, nullptr, 0);
  bar->add("&Modelo/&Imprime", "^r", printCallback, nullptr, 0);
  bar->add("&Modelo/Inversão regularizada...", 0, regularised_callback, nullptr, 0);
  bar->add("&Modelo/Mapa de resíduos", 0, residual_callback, nullptr, FL_MENU_TOGGLE);
  bar->add("&Modelo/Fatias e seções...", 0, slices_callback, nullptr, 0);
}

fl_gl_isomesh* plot(int x, int y, int w, int h, const char* label) {
  auto* g = new fl_gl_isomesh(x, y, w, h, label);
  g->box(FL_THIN_DOWN_BOX);
  g->align(FL_ALIGN_CENTER);
  return g;
}

Fl_Value_Input* grid_input(int y, const char* label, const char* tip, double value,
                           Fl_Callback* cb) {
  auto* v = new Fl_Value_Input(228, y, 35, 20, label);
  v->tooltip(tip);
  v->range(10, 500);
  v->step(1);
  v->value(value);
  v->callback(cb);
  return v;
}

Fl_Spinner* grid_spinner(int y, const char* label, const char* tip, double lo, double hi,
                         double step, double value) {
  auto* s = new Fl_Spinner(225, y, 50, 20, label);
  s->labelsize(10);
  s->tooltip(tip);
  s->range(lo, hi);
  s->step(step);
  s->value(value);
  s->align(FL_ALIGN_BOTTOM);
  s->callback([](Fl_Widget*, void*) { remember_controls(); });
  return s;
}

void create_widgets(MainWindow& window) {
  using orvanta::gui::Place;
  ct3 = plot(5, 35, 200, 230, "grafico datos campo");
  window.place(Place::field_map, ct3);

  auto* grade = new Fl_Group(210, 45, 65, 90, "Grade");
  grade->box(FL_THIN_DOWN_BOX);
  grade->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
  gx = grid_input(50, "x", "Grade na direção x", 100, reinterpret_cast<Fl_Callback*>(cb_gx));
  gy = grid_input(75, "y", "Grade na direção y", 100, reinterpret_cast<Fl_Callback*>(cb_gy));
  lv = grid_input(100, "z", "Grade na direção z", 40, reinterpret_cast<Fl_Callback*>(cb_lv));
  grade->end();
  window.place(Place::grade, grade);

  ct4 = plot(5, 267, 200, 230, "grafico datos optimizados");
  window.place(Place::fitted_map, ct4);

  _btt_grp = new Fl_Light_Button(208, 140, 83, 26, "Ajuste");
  _btt_grp->callback(reinterpret_cast<Fl_Callback*>(cb__btt_grp));
  _btt_grp->deactivate();
  window.place(Place::ajuste, _btt_grp);

  ct5 = new fl_gl_isomesh(302, 2, 496, 380, " cubos ");
  ct5->align(FL_ALIGN_CENTER);
  ct5->bgColor(0.78f, 0.78f, 0.78f);
  window.place(Place::model_view, ct5);

  auto* zoom_group = new Fl_Group(620, 390, 70, 73, "");
  zoom_group->box(FL_THIN_DOWN_BOX);
  zoom_group->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  zoo = new Fl_Dial(630, 395, 50, 50, "zoom");
  zoo->tooltip("lupa");
  zoo->type(FL_LINE_DIAL);
  zoo->color(19);
  zoo->selection_color(1);
  zoo->labelsize(10);
  zoo->range(0.25, 2);
  zoo->step(0.05);
  zoo->value(0.5);
  zoo->angles(15, 345);
  zoo->callback(zo_callback);
  zoom_group->end();
  window.place(Place::zoom, zoom_group);

  auto* vertical = new Fl_Roller(285, 200, 15, 85, "V.");
  vertical->tooltip("desloca verticalmente");
  vertical->labelsize(8);
  vertical->range(0.5, -0.55);
  vertical->step(0.01);
  vertical->value(0);
  vertical->align(FL_ALIGN_INSIDE);
  vertical->callback(cb_ypan);
  window.place(Place::vertical_pan, vertical);

  auto* horizontal = new Fl_Roller(500, 386, 85, 15, "H.");
  horizontal->tooltip("desloca horizontalmente");
  horizontal->type(FL_HORIZONTAL);
  horizontal->labelsize(8);
  horizontal->range(-1.5, 0.55);
  horizontal->step(0.01);
  horizontal->value(0);
  horizontal->align(FL_ALIGN_INSIDE);
  horizontal->callback(cb_xpan);
  window.place(Place::horizontal_pan, horizontal);

  auto* rede = new Fl_Group(215, 185, 68, 187, "Rede");
  rede->box(FL_THIN_DOWN_BOX);
  rede->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
  ps = grid_spinner(190, "passo", "passo da rede: largura do lado do cubo", 1, 500, 1, 5);
  dx = grid_spinner(227, "nx", "quantidade de cubos na direção x", 1, 500, 1, 10);
  dy = grid_spinner(264, "ny", "quantidade de cubos na direção y", 1, 500, 1, 10);
  dz = grid_spinner(301, "nz", "quantidade de cubos em profundidade", 2, 20, 1, 2);
  ro = grid_spinner(338, "iter", "setup iterations", 8, 720, 8, 40);
  rede->end();
  window.place(Place::rede, rede);

  exa = new Fl_Spinner(615, 470, 50, 25, "Exa");
  exa->tooltip("exagerando escala vertical");
  exa->type(FL_FLOAT_INPUT);
  exa->format("%.*f");
  exa->labelsize(10);
  exa->range(0.5, 5);
  exa->step(0.1);
  exa->value(1);
  exa->align(FL_ALIGN_RIGHT);
  window.place(Place::exaggeration, exa);

  auto* satellite = new Fl_Group(698, 388, 95, 45, "Satélite");
  satellite->box(FL_ENGRAVED_BOX);
  satellite->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  satellite->color(21);
  satellite->labelsize(12);
  satellite->labelcolor(86);
  alt = new Fl_Value_Input(736, 404, 55, 25, "Vôo");
  alt->labelsize(11);
  alt->labelcolor(86);
  alt->tooltip("altura do sensor, em km, em relação ao nivel do terreno.");
  alt->value(0.0002);
  alt->callback(reinterpret_cast<Fl_Callback*>(cb_alt));
  satellite->end();
  window.place(Place::satellite, satellite);

  browser1 = new Fl_Browser(210, 405, 400, 76);
  browser1->color(84);
  window.place(Place::log, browser1);

  const WorkPanel panel = create_work_panel();
  window.place(Place::work_bar, panel.bar);
  window.place(Place::cancel, panel.cancel);
  convergence = new ConvergencePlot(700, 437, 96, 60);
  window.place(Place::convergence, convergence);
  hover_status = new Fl_Box(210, 482, 400, 15);
  hover_status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  hover_status->labelsize(11);
  window.place(Place::hover, hover_status);
  watch_map_hover();
}

// Escape closes dialogs; on the main window it would end the program and lose the model, so
// there it does nothing. The window's close button still closes it.
void close_unless_escape(Fl_Widget* window, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  window->hide();
}

}  // namespace

Fl_Double_Window* create_main_window(int argc, char** argv) {
  Fl::scheme("gtk+");
  auto* window = new MainWindow();
  // An option the toolkit does not know is reported with the option summary; start-up goes on.
  int i = 1;
  Fl::args(argc, argv, i, take_station_file);
  if (i < argc) std::fprintf(stderr, "opción desconocida: %s\n%s\n", argv[i], Fl::help);
  Fl::get_system_colors();
  window->color(16);
  auto* bar = new Fl_Menu_Bar(2, 2, 298, 26);
  add_menu(bar);
  window->place(orvanta::gui::Place::menu, bar);
  create_widgets(*window);
  restore_settings();
  window->callback(close_unless_escape);
  window->end();
  window->show(argc, argv);
  // The files a run killed while writing them left half-written in the current folder.
  for (const char* written : {"modelo.txt", "modelo.bmp"})
    orvanta::common::remove_abandoned_temporaries(written);
  if (!command_line_file.empty()) {
    const std::filesystem::path folder = std::filesystem::path(command_line_file).parent_path();
    directory_ = folder.empty() ? "./" : folder.string() + "/";
    load_station_file(command_line_file);
  }
  return window;
}
