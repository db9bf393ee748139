// The desktop program's shared state and callbacks. Every global lives from start-up to exit;
// callbacks read the widgets through them, call the display-free code and write the log.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Dial.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Widget.H>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convergence_plot.h"
#include "fl_gl_isomesh.h"
#include "gui/background_work.h"
#include "gui/cube_model.h"
#include "gui/model_view_input.h"
#include "inversion/iteration.h"
#include "inversion/sensitivity_matrix.h"
#include "model/cube_model.h"
#include "model/survey.h"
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
extern ConvergencePlot* convergence;  // chi^2/N and phi_m of the last regularised inversion
extern Fl_Box* hover_status;          // x, y and the value under the pointer on a map

extern TMatrix<double> d;    // the loaded stations: x, y, value per row
extern TMatrix<double> e;    // copy of d; the inversion puts the computed field in column 2
extern int numero;           // rows of d
extern TMatrix<double> Ggm;  // the field of the last model at the stations
extern TMatrix<double> dom;  // the model view's input: 8 corner rows per cube
extern std::vector<orvanta::gui::CubeCorners> Mod;  // grows to the largest model so far
extern int mo;                                      // cubes of the last inversion
// The last completed inversion's model in full precision, for exports and slices; empty until
// a run completes.
extern orvanta::model::CubeModel shown_model;
// The stations that model was fitted to, at their depth, with the uncertainties of the fit;
// their field is Ggm.
extern orvanta::model::Survey fitted_stations;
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
// Opens the first file that a drop on the main window names, as "&Arquivo/&Abrir" does.
void open_dropped_file(std::string_view text);

void openCallback(Fl_Widget*, void*);
void plotCallback(Fl_Widget*, void*);
void autorCallback(Fl_Widget*, void*);
void MyMenuCallback(Fl_Widget*, void*);
void manualCallback(Fl_Widget*, void*);
void inversion_callback(Fl_Widget*, void*);
void modCallback(Fl_Widget*, void*);
void printCallback(Fl_Widget*, void*);
void regularised_callback(Fl_Widget*, void*);
// "Modelo/Mapa de resíduos": the lower-left plot shows observed - fitted instead of the fit.
void residual_callback(Fl_Widget*, void*);
// "Modelo/Fatias e seções...": a window with slices and sections of the last model.
void slices_callback(Fl_Widget*, void*);
// Shows a newly published model in that window when it is open.
void show_model_in_slices();
// Whether the lower-left plot shows the residual rather than the fitted field.
bool residual_view();

void cb_gx(Fl_Value_Input*, void*);
void cb_gy(Fl_Value_Input*, void*);
void cb_lv(Fl_Value_Input*, void*);
void cb_alt(Fl_Value_Input*, void*);
void cb__btt_grp(Fl_Button*, void*);
void cb_xpan(Fl_Widget*, void*);
void cb_ypan(Fl_Widget*, void*);
void zo_callback(Fl_Widget*, void*);

// The progress bar and its "Cancelar" button, below the "Rede" controls.
struct WorkPanel {
  Fl_Widget *bar, *cancel;
};
WorkPanel create_work_panel();
// Short work (loading, gridding) runs to its end; "Cancelar" stops only the cancellable.
enum class Interruption { cancellable, runs_to_end };
// Runs `job` in the worker, the bar showing `stage` until the job reports; refused with a red
// line, and false, while another job runs.
bool run_in_background(const char* stage, orvanta::gui::Job job,
                       Interruption interruption = Interruption::cancellable);
// Lets short work that runs end before going on; a cancellable run goes on.
void finish_short_work();
// While a job runs: a red line saying that `action` must wait, and true.
bool refuse_while_working(const char* action);
bool work_in_progress();
// What an inversion in the worker tells the bar: "Iteração n" of at most `most`, and the
// building of the sensitivity; the observer stops the run once "Cancelar" was pressed.
orvanta::inversion::Observer report_iterations(orvanta::gui::WorkControl& work, int most);
orvanta::inversion::BuildProgress report_building(orvanta::gui::WorkControl& work);

// Makes a completed run's model the program's: its records into Mod (later records of a larger
// earlier model stay), mo, the model into shown_model, the field at the stations into Ggm and
// the fitted plot's input, the stations into fitted_stations, then modelo.txt, the density
// range in the log, the model view (from `view`, made of the same records) and the slices
// window when it is open.
void publish_model(std::vector<orvanta::gui::CubeCorners>& records, int cubes,
                   orvanta::model::CubeModel model, TMatrix<double> field,
                   orvanta::model::Survey stations, orvanta::gui::ModelViewInput view);
// The model view's settings that its input is computed with; read in the window's thread.
orvanta::gui::ViewModes model_view_modes();
// In the worker, after a run: the model view's input of its cubes, the bar saying so.
orvanta::gui::ModelViewInput prepare_model_view(orvanta::gui::WorkControl& work,
                                                std::span<const orvanta::gui::CubeCorners> cubes,
                                                const orvanta::gui::ViewModes& modes);
// Puts the last model's field at the stations it was fitted to (Ggm at fitted_stations), or
// their residual, into the fitted-data plot's input and enables "Ajuste".
void show_fitted_field();

// Reports what lies under the pointer on the field and lower-left maps in hover_status.
void watch_map_hover();

void build_graph();
void build_out_graf();
void bmpcreate(const char* name);
