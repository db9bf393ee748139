// "&Modelo/&Inversão", "&Modelo/&Desenho" and the model view's zoom and pan.
#include <FL/Fl_Valuator.H>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>

#include "gui/exports.h"
#include "gui/field_range.h"
#include "gui/inversion_engine.h"
#include "gui/model_file.h"
#include "gui/model_view_input.h"
#include "gui/remembered_settings.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

int truncated(const Fl_Spinner* s) { return static_cast<int>(orvanta::gui::value_in_range(*s)); }

std::span<const orvanta::gui::CubeCorners> model() {
  return {Mod.data(), static_cast<std::size_t>(mo)};
}

// Hands a model's view input to the model view as a block diagram seen from 65 degrees about x
// and 20 about y, fitted to the panel at the current zoom and pan; the exaggeration changes only
// when one is given.
void show_model_input(orvanta::gui::ModelViewInput input, std::optional<float> exaggeration) {
  dom = std::move(input.corners);
  ct5->show_palette = false;
  static_cast<fl_isomesh&>(*ct5) = std::move(input.layers);
  ct5->show_model = true;
  ct5->show_map = false;
  ct5->show_surface = false;
  ct5->rot_x = 65;
  ct5->rot_y = 20;
  if (exaggeration) ct5->model_exaggeration = *exaggeration;
  ct5->fit_model_to_panel();
  ct5->last_interp = input.interpolated;
  ct5->data_ready = true;
  ct5->redraw();
}

void log_model_file_and_range() {
  const std::string failure = orvanta::gui::write_model_file("modelo.txt", model());
  if (!failure.empty()) log_error(" " + failure);
  const auto range = orvanta::gui::density_range(model());
  log_line(format_text("%s valores minimo y maximo de densidades en el modelo:", kInfo));
  log_line(format_text("%s %f     %f\n", kInfo, range.lo, range.hi));
  log_scroll();
}

// The relaxation's result, made in the worker and handed to the window when the run completes.
struct RelaxationRun {
  orvanta::gui::InversionOutcome outcome;
  std::vector<orvanta::gui::CubeCorners> records;
  int cubes = 0;
  TMatrix<double> field;
  orvanta::model::Survey stations;
  orvanta::gui::ModelViewInput view;
};

// Later records of a larger earlier model stay, as they did when the run wrote into Mod.
void keep_records(std::vector<orvanta::gui::CubeCorners>& records) {
  if (records.size() >= Mod.size()) {
    Mod = std::move(records);
    return;
  }
  std::copy(records.begin(), records.end(), Mod.begin());
}

void publish_relaxation(RelaxationRun& run) {
  if (!run.outcome.refusal.empty()) {
    log_error(" " + run.outcome.refusal);
    return;
  }
  log_line(format_text("%s valor de error es: %f\n", kInfo, double(run.outcome.error)));
  log_line(format_text("%s  elementos en grilla: %i\n", kInfo, run.cubes));
  log_scroll();
  publish_model(run.records, run.cubes, std::move(run.outcome.model), std::move(run.field),
                std::move(run.stations), std::move(run.view));
}

}  // namespace

void publish_model(std::vector<orvanta::gui::CubeCorners>& records, int cubes,
                   orvanta::model::CubeModel model, TMatrix<double> field,
                   orvanta::model::Survey stations, orvanta::gui::ModelViewInput view) {
  keep_records(records);
  mo = cubes;
  shown_model = std::move(model);
  Ggm = std::move(field);
  fitted_stations = std::move(stations);
  show_fitted_field();
  log_model_file_and_range();
  show_model_input(std::move(view), std::nullopt);
  show_model_in_slices();
}

orvanta::gui::ViewModes model_view_modes() {
  return {ct5->interp_method, ct5->surface_mode, ct5->map_mode};
}

orvanta::gui::ModelViewInput prepare_model_view(orvanta::gui::WorkControl& work,
                                                std::span<const orvanta::gui::CubeCorners> cubes,
                                                const orvanta::gui::ViewModes& modes) {
  work.report("Desenhando");
  return orvanta::gui::model_view_input(cubes, modes);
}

void inversion_callback(Fl_Widget*, void*) {
  finish_short_work();
  if (refuse_while_working("Inversão")) return;
  remember_controls();
  abci = truncated(dx), orde = truncated(dy), prof = truncated(dz);
  dist = truncated(ps), iter = truncated(ro);
  alts = -alt->value();
  if (abci == 0 || orde == 0 || prof == 0 || dist == 0 || iter == 0) {
    log_error(" no hay grilla para modelo \n");
    return;
  }
  const orvanta::gui::InversionRequest request{numero, abci, orde, prof, dist, iter, alts};
  run_in_background("Sensibilidade", [stations = d, request, modes = model_view_modes()](
                                         orvanta::gui::WorkControl& work) {
    auto run = std::make_shared<RelaxationRun>();
    run->outcome = orvanta::gui::invierte(stations, request, run->records, run->cubes,
                                          run->field, orvanta::gui::available_memory(),
                                          report_iterations(work, request.niter),
                                          report_building(work));
    run->stations = orvanta::gui::relaxation_survey(stations, request.zs);
    if (run->outcome.refusal.empty() && !run->outcome.cancelled)
      run->view = prepare_model_view(
          work, std::span(run->records).first(std::size_t(run->cubes)), modes);
    return [run] { publish_relaxation(*run); };
  });
}

void modCallback(Fl_Widget*, void*) {
  show_model_input(orvanta::gui::model_view_input(model(), model_view_modes()),
                   static_cast<float>(orvanta::gui::value_in_range(*exa)));
}

void zo_callback(Fl_Widget* w, void*) {
  const double value = static_cast<Fl_Valuator*>(w)->value();
  std::printf("%g     \r", value);
  std::fflush(stdout);
  ct5->zoom = static_cast<float>(value);
  ct5->redraw();
}

void cb_xpan(Fl_Widget* w, void*) {
  ct5->pan_x = static_cast<float>(static_cast<Fl_Valuator*>(w)->value());
  ct5->redraw();
}

void cb_ypan(Fl_Widget* w, void*) {
  ct5->pan_y = static_cast<float>(static_cast<Fl_Valuator*>(w)->value());
  ct5->redraw();
}
