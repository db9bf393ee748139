#include "export_callbacks.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <filesystem>
#include <vector>

#include "gui/exports.h"
#include "io/failure.h"
#include "orvanta_relax.h"
#include "relax_log.h"

namespace {

namespace fs = std::filesystem;
using orvanta::gui::ModelFormat;

std::string choose_in_dialog(const char* title, const char* pattern) {
  Fl_File_Chooser chooser(directory_.c_str(), pattern, Fl_File_Chooser::CREATE, title);
  chooser.show();
  while (chooser.shown()) Fl::wait();
  return chooser.value() ? chooser.value() : "";
}

bool refuse_without_model(const char* what) {
  if (!shown_model.density.empty()) return false;
  log_error(
      format_text(" Exportar %s: no hay modelo; haga antes una inversión (Modelo/Inversão)", what));
  return true;
}

void export_model_as(ModelFormat format, const char* what, const char* title, const char* pattern) {
  if (refuse_without_model(what)) return;
  const std::string chosen = choose_export_file(title, pattern);
  if (chosen.empty()) return;
  try {
    log_exported(orvanta::gui::export_model(shown_model, format, chosen));
  } catch (const orvanta::io::Failure& failure) {
    log_export_failure(failure);
  }
}

}  // namespace

std::function<std::string(const char*, const char*)> choose_export_file = choose_in_dialog;

void log_exported(const std::vector<fs::path>& paths) {
  for (const auto& path : paths) log_line(format_text("%s Exportado: %s", kInfo, path.c_str()));
  log_scroll();
}

void log_export_failure(const orvanta::io::Failure& failure) {
  log_error(format_text(" No se pudo exportar %s: %s", failure.path().c_str(),
                        failure.problem().c_str()));
}

void export_ubc_callback(Fl_Widget*, void*) {
  export_model_as(ModelFormat::ubc, "UBC", "Modelo UBC: malha (.msh) e modelo (.den)",
                  "Malha UBC (*.msh)\tModelo UBC (*.den)");
}

void export_vtr_callback(Fl_Widget*, void*) {
  export_model_as(ModelFormat::vtr, "VTK", "Modelo VTK", "VTK (*.vtr)");
}

void export_model_csv_callback(Fl_Widget*, void*) {
  export_model_as(ModelFormat::csv, "CSV", "Modelo CSV", "CSV (*.csv)");
}

void export_data_callback(Fl_Widget*, void*) {
  if (Ggm.n_rows == 0) {
    log_error(" Exportar dados: no hay campo ajustado; haga antes una inversión (Modelo/Inversão)");
    return;
  }
  const std::string chosen =
      choose_export_file("Dados: observado, ajustado e resíduo", "CSV (*.csv)");
  if (chosen.empty()) return;
  try {
    log_exported({orvanta::gui::export_data(fitted_stations, Ggm, chosen)});
  } catch (const orvanta::io::Failure& failure) {
    log_export_failure(failure);
  }
}
