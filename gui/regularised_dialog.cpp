// "&Modelo/Inversão regularizada...": the dialog of the regularised inversion's options, and
// its run in the worker.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <array>
#include <memory>

#include "column_range.h"
#include "gui/cube_model.h"
#include "gui/field_range.h"
#include "gui/inversion_engine.h"
#include "gui/model_file.h"
#include "gui/regularised_form.h"
#include "gui/regularised_run.h"
#include "gui/remembered_settings.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

using orvanta::gui::FormField;
using orvanta::gui::kFormFieldCount;

// This and the widget pointers below are null until build_dialog runs. The functions that read
// them are reached only from the dialog's own widgets, so they run after it.
Fl_Double_Window* dialog = nullptr;
// Indexed by the FormField's number, the same index that RegularisedForm's text uses.
std::array<Fl_Input*, kFormFieldCount> inputs{};
Fl_Check_Button *depth_weighting = nullptr, *padded_mesh = nullptr;
Fl_Box* message = nullptr;
std::string message_text;  // the box keeps a pointer to its label

const Fl_Color kMarkedField = fl_rgb_color(255, 200, 200);

void start_run();
orvanta::gui::RegularisedForm form_of_dialog();

// Every edit is kept at once, so that the next start of the program finds it.
void remember_dialog(Fl_Widget*, void*) { remember_form(form_of_dialog()); }

// Makes one field's input with its remembered text and files it in inputs, where form_of_dialog,
// clear_marks and show_problem look it up. Setting the text from code runs no callback, so nothing
// is saved while the dialog is half built.
Fl_Input* field_input(FormField f, const orvanta::gui::RegularisedForm& kept, int x, int y, int w,
                      Fl_Align align) {
  const auto& about = orvanta::gui::describe(f);
  auto* input = new Fl_Input(x, y, w, 22, about.label);
  input->tooltip(about.tooltip);
  input->value(kept[f].c_str());
  input->labelsize(12);
  input->align(align);
  // Runs the callback at every edit; by default Fl_Input would wait until it loses the focus, and
  // a program closed before that would forget the last change.
  input->when(FL_WHEN_CHANGED);
  input->callback(remember_dialog);
  inputs[std::size_t(f)] = input;
  return input;
}

// Lays out the dialog from the remembered form. The three lists and the single depth_exponent must
// together cover every FormField, because form_of_dialog and clear_marks go through all of inputs
// without testing for null.
void build_dialog() {
  const orvanta::gui::RegularisedForm kept = remembered_form();
  dialog = new Fl_Double_Window(560, 400, "Inversão regularizada");
  const FormField left[] = {FormField::floor,       FormField::fraction,
                            FormField::lower,       FormField::upper,
                            FormField::chi2_target, FormField::max_iterations};
  int y = 10;
  // The expression advances y and passes the value it had before: the six rows fall at 10, 38, 66,
  // 94, 122 and 150, and y is left at 178 for the check box.
  for (FormField f : left) field_input(f, kept, 180, (y += 28) - 28, 80, FL_ALIGN_LEFT);
  depth_weighting = new Fl_Check_Button(20, y, 240, 22, "Ponderação em profundidade");
  depth_weighting->tooltip("compensa a perda de sensibilidade com a profundidade, para que a "
                           "densidade não se acumule junto à superfície");
  depth_weighting->value(kept.depth_weighting);
  depth_weighting->callback(remember_dialog);
  field_input(FormField::depth_exponent, kept, 180, y + 28, 80, FL_ALIGN_LEFT);

  const FormField right[] = {FormField::alpha_s, FormField::alpha_x, FormField::alpha_y,
                             FormField::alpha_z, FormField::p_s,     FormField::p_x,
                             FormField::p_y,     FormField::p_z};
  y = 10;
  for (FormField f : right) field_input(f, kept, 400, (y += 28) - 28, 80, FL_ALIGN_LEFT);

  padded_mesh = new Fl_Check_Button(20, 250, 520, 22,
                                    "Malha com bordas (senão, a malha da Rede da janela)");
  padded_mesh->tooltip("com bordas: células de lado fixo sobre as estações e bordas que "
                       "crescem para os lados e para baixo; sem: os cubos de passo, nx, ny e nz");
  padded_mesh->value(kept.padded_mesh);
  padded_mesh->callback(remember_dialog);
  const FormField mesh[] = {FormField::cell, FormField::depth, FormField::padding,
                            FormField::factor};
  int x = 20;
  // The same step along x: the four mesh fields start at 20, 150, 280 and 410.
  for (FormField f : mesh) field_input(f, kept, (x += 130) - 130, 292, 110, FL_ALIGN_TOP_LEFT);

  message = new Fl_Box(20, 322, 520, 36);
  message->labelcolor(FL_RED);
  message->labelsize(12);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);

  auto* run = new Fl_Button(360, 366, 90, 26, "Inverter");
  run->tooltip("inverte com estes valores, sem bloquear a janela; Cancelar a interrompe");
  run->callback([](Fl_Widget*, void*) { start_run(); });
  auto* close = new Fl_Button(460, 366, 80, 26, "Fechar");
  close->callback([](Fl_Widget*, void*) { dialog->hide(); });
  dialog->end();
  dialog->set_non_modal();
}

// Copies the widgets as they stand, texts unparsed, so that an unfinished or wrong entry can be
// remembered too; read_form does the checking.
orvanta::gui::RegularisedForm form_of_dialog() {
  orvanta::gui::RegularisedForm form;
  for (std::size_t f = 0; f < kFormFieldCount; ++f) form.text[f] = inputs[f]->value();
  form.depth_weighting = depth_weighting->value() != 0;
  form.padded_mesh = padded_mesh->value() != 0;
  return form;
}

// Shows the problem in the dialog and the log. A problem that belongs to no single field, such as
// having no stations, comes without one, and then no input is coloured or focused.
void show_problem(const orvanta::gui::FormProblem& problem) {
  message_text = problem.message;
  message->label(message_text.c_str());
  if (problem.field) {
    Fl_Input* input = inputs[std::size_t(*problem.field)];
    input->color(kMarkedField);
    input->take_focus();
  }
  dialog->redraw();
  log_error(" " + problem.message);
}

void clear_marks() {
  for (Fl_Input* input : inputs) input->color(FL_BACKGROUND2_COLOR);
  message_text.clear();
  // The label is dropped as well as the text, so the box holds no pointer into the string while it
  // is empty.
  message->label(nullptr);
  dialog->redraw();
}

int spinner_value(const Fl_Spinner* s) {
  return static_cast<int>(orvanta::gui::value_in_range(*s));
}

// Bounds of columns 0 and 1 of the loaded stations. With no rows there is no range to take, so the
// default extent is returned; read_form refuses a run without stations.
orvanta::gui::StationExtent station_extent() {
  if (d.n_rows == 0) return {};
  const auto [x_lo, x_hi] = orvanta::contour::column_range(d, 0);
  const auto [y_lo, y_hi] = orvanta::contour::column_range(d, 1);
  return {x_lo, x_hi, y_lo, y_hi};
}

// The regularised run's result, with what the window shows of it made in the worker too.
struct RegularisedPublication {
  orvanta::gui::RegularisedOutcome run;
  std::vector<orvanta::gui::CubeCorners> records;
  orvanta::gui::ModelViewInput view;
};

// Runs in the worker after the inversion, so that making the corner records and the view's input
// does not block the window. A refused or cancelled run has no model to show, and records and view
// stay empty.
void prepare_publication(RegularisedPublication& out, orvanta::gui::WorkControl& work,
                         const orvanta::gui::ViewModes& modes) {
  if (!out.run.refusal.empty() || out.run.cancelled) return;
  // One record per cell must exist before write_corner_records fills them.
  out.records.resize(out.run.result.model.density.size());
  orvanta::gui::write_corner_records(out.run.result.model, out.records);
  out.view = prepare_model_view(work, out.records, modes);
}

// Puts a finished run into the program: a summary in the log, then the model through
// publish_model, then the convergence curve. A refusal is only logged, and the model shown before
// stays.
void publish_regularised(RegularisedPublication& publication) {
  orvanta::gui::RegularisedOutcome& run = publication.run;
  if (!run.refusal.empty()) {
    log_error(" " + run.refusal);
    return;
  }
  const auto& result = run.result;
  // Both branches make one temporary, a default report for an empty history or a copy of the last
  // one, and the reference keeps it alive to the end of the function.
  const auto& last = result.history.empty() ? orvanta::inversion::IterationReport{}
                                            : result.history.back();
  log_line(format_text("%s inversion regularizada: %i iteraciones (%s), chi2/N = %g, phi_m = %g",
                       kInfo, result.outcome.iterations,
                       orvanta::gui::stop_rule_text(result.outcome.rule),
                       last.chi2, last.phi_m));
  const int cells = int(result.model.density.size());
  log_line(format_text("%s  elementos en grilla: %i\n", kInfo, cells));
  log_scroll();
  TMatrix<double> field;
  // publish_model takes the field as a matrix, so the predicted values become its single column,
  // one row per station in the run's order.
  field.set(unsigned(result.predicted.size()), 1);
  for (std::size_t s = 0; s < result.predicted.size(); ++s) field[int(s)][0] = result.predicted[s];
  // The model is copied because result is a const reference, and result.history is still needed
  // below. The field, survey and view are moved, so they must not be read after this call.
  publish_model(publication.records, cells, result.model, std::move(field),
                std::move(run.survey), std::move(publication.view));
  convergence->show_history(result.history);
}

// Checks everything in the window's thread and then hands the run to the worker. Short work is
// finished first, so that stations still being loaded are in place before they are read; a longer
// run still going on refuses this one.
void start_run() {
  finish_short_work();
  if (refuse_while_working("Inversão regularizada")) return;
  remember_controls();
  // Saved before the form is checked, so even refused values are there at the next start.
  remember_form(form_of_dialog());
  // Marks of the last attempt go before the new check, or a field corrected since would stay
  // coloured.
  clear_marks();
  // Read in either mode; read_form uses these values only when the padded mesh is off.
  const orvanta::gui::RedeGrid rede{spinner_value(dx), spinner_value(dy), spinner_value(dz),
                                    double(spinner_value(ps))};
  const auto reading = orvanta::gui::read_form(form_of_dialog(), rede, station_extent(),
                                               d.n_rows, orvanta::gui::kModelCapacity,
                                               orvanta::gui::available_memory());
  if (!reading.choice) {
    show_problem(reading.problem);
    return;
  }
  if (!reading.notice.empty()) {
    log_line(format_text("%s aviso: %s", kInfo, reading.notice.c_str()));
    log_scroll();
  }
  // Depth grows downwards, so a station height of 2 becomes a depth of -2.
  const double zs = -alt->value();
  // The captures gather the stations, depth, choice and view modes here, in the window's thread,
  // so that the job itself reads no widget.
  run_in_background("Sensibilidade", [stations = d, zs, choice = *reading.choice,
                                      modes = model_view_modes()](orvanta::gui::WorkControl& work) {
    // Shared with the closure returned below, which keeps the result alive after the job has ended
    // and passes it on without copying the records.
    auto publication = std::make_shared<RegularisedPublication>();
    publication->run =
        orvanta::gui::run_regularised(stations, zs, choice,
                                      report_iterations(work, choice.settings.max_iterations),
                                      report_building(work));
    prepare_publication(*publication, work, modes);
    return [publication] { publish_regularised(*publication); };
  });
}

}  // namespace

void regularised_callback(Fl_Widget*, void*) {
  if (!dialog) build_dialog();
  dialog->show();
}
