// The desktop program's shared state and callbacks. Every global lives from start-up to exit;
// callbacks read the widgets through them, call the display-free code and write the log.
#pragma once

#include <FL/Fl_Browser.H>
#include <FL/Fl_Dial.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "fl_gl_isomesh.h"
#include "gui/cube_model.h"
#include "tmatrix.h"

class Fl_Double_Window;

extern fl_gl_isomesh* ct3;         // field-data plot
extern fl_gl_isomesh* ct4;         // fitted-data plot
extern fl_gl_isomesh* ct5;         // cube model view
extern Fl_Browser* browser1;       // the log
extern Fl_Light_Button* _btt_grp;  // "Ajuste"
extern Fl_Value_Input *gx, *gy, *lv, *alt;
extern Fl_Spinner *ps, *dx, *dy, *dz, *ro, *exa;
extern Fl_Dial* zoo;
extern Fl_Help_Dialog *manual, *escribas;

extern TMatrix<double> d;    // the loaded stations: x, y, value per row
extern TMatrix<double> e;    // copy of d; the inversion puts the computed field in column 2
extern int numero;           // rows of d
extern TMatrix<double> Ggm;  // the field of the last model at the stations
extern TMatrix<double> dom;  // the model view's input: 8 corner rows per cube
extern std::vector<orvanta::gui::CubeCorners> Mod;  // grows to the largest model so far
extern int mo;                                      // cubes of the last inversion
// The grid and iterations of the last inversion, and its station depth (minus the height).
extern int abci, orde, prof, dist, iter;
extern double alts;
extern std::string file_;       // the current station file
extern std::string directory_;  // where the file chooser opens

// Builds the main window and its widgets, parses the toolkit's options, shows the window and
// loads a station file named on the command line. Returns the window.
Fl_Double_Window* create_main_window(int argc, char** argv);

// Loads a station file as "&Arquivo/&Abrir" does after a choice.
void load_station_file(const std::string& path);

void openCallback(Fl_Widget*, void*);
void plotCallback(Fl_Widget*, void*);
void autorCallback(Fl_Widget*, void*);
void MyMenuCallback(Fl_Widget*, void*);
void manualCallback(Fl_Widget*, void*);
void inversion_callback(Fl_Widget*, void*);
void modCallback(Fl_Widget*, void*);
void printCallback(Fl_Widget*, void*);

void cb_gx(Fl_Value_Input*, void*);
void cb_gy(Fl_Value_Input*, void*);
void cb_lv(Fl_Value_Input*, void*);
void cb_alt(Fl_Value_Input*, void*);
void cb__btt_grp(Fl_Button*, void*);
void cb_xpan(Fl_Widget*, void*);
void cb_ypan(Fl_Widget*, void*);
void zo_callback(Fl_Widget*, void*);

void build_graph();
void build_out_graf();
void bmpcreate(const char* name);
