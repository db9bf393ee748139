// "&Arquivo/&Abrir": choosing and loading a station file.
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "column_range.h"
#include "gui/dropped_file.h"
#include "gui/remembered_settings.h"
#include "gui/remembered_values.h"
#include "orvanta_relax.h"
#include "relax_log.h"
#include "xyz_file.h"

namespace {

using orvanta::contour::column_range;

void log_station_summary() {
  log_line(format_text("%s Nº de datos leidos del archivo de entrada: %i\n", kInfo, numero));
  log_line(format_text("%s Longitudes minima y maxima en el mapa", kInfo));
  const auto [x_lo, x_hi] = column_range(d, 0);
  log_line(format_text("%s %f     %f\n", kInfo, x_lo, x_hi));
  log_line(format_text("%s Latitudes minima y maxima en el mapa", kInfo));
  const auto [y_lo, y_hi] = column_range(d, 1);
  log_line(format_text("%s %f     %f\n", kInfo, y_lo, y_hi));
  log_scroll();
}

// A file that cannot be used is reported in red and changes nothing: the stations loaded
// before stay loaded and drawable.
void publish_station_file(const std::string& path, orvanta::gui::XyzFile& file) {
  if (!file.opened) {
    log_error(format_text(" No se pudo abrir el archivo %s", path.c_str()));
    return;
  }
  if (!file.error.empty()) {
    log_error(format_text(" %s, %s", path.c_str(), file.error.c_str()));
    return;
  }
  if (file.rows.n_rows == 0) {
    log_error(format_text(" El archivo %s no tiene datos (x, y y valor por linea)", path.c_str()));
    return;
  }
  if (file.rows.n_cols < 3) {
    log_error(format_text(" El archivo %s necesita tres columnas: x, y y valor", path.c_str()));
    return;
  }
  file_ = path;
  d = std::move(file.rows);
  ct3->set_input_data(d);
  ct3->last_interp = 3;
  numero = static_cast<int>(d.n_rows);
  std::printf("datos leidos=%i\n", numero);
  std::fflush(stdout);
  log_station_summary();
  e = d;
}

}  // namespace

void load_station_file(const std::string& path) {
  run_in_background(
      "Carregando",
      [path](orvanta::gui::WorkControl&) {
        auto file = std::make_shared<orvanta::gui::XyzFile>(orvanta::gui::read_xyz_file(path));
        return [path, file] { publish_station_file(path, *file); };
      },
      Interruption::runs_to_end);
}

void openCallback(Fl_Widget*, void*) {
  finish_short_work();
  if (refuse_while_working("Abrir")) return;
  auto chooser = std::make_unique<Fl_File_Chooser>(directory_.c_str(), "*.xyz",
                                                   Fl_File_Chooser::MULTI, "Select file");
  chooser->directory(directory_.c_str());
  chooser->show();
  while (chooser->shown()) Fl::wait();
  if (chooser->value(1) != nullptr) {
    // The chooser gives its folder without a closing '/', and opened with that it would
    // show the parent folder and join a typed name to the folder's own name.
    directory_ = chooser->directory();
    if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
    remember_folder();
    load_station_file(chooser->value(1));
  } else if (!file_.empty()) {
    load_station_file(file_);  // a cancelled choice reloads the current file
  }
}

void open_dropped_file(std::string_view text) {
  finish_short_work();
  if (refuse_while_working("Abrir")) return;
  const orvanta::gui::DroppedFile drop = orvanta::gui::first_dropped_file(text);
  if (!drop.problem.empty()) {
    log_error(" " + drop.problem);
    return;
  }
  directory_ = orvanta::gui::existing_folder(
      std::filesystem::path(drop.path).parent_path().string(), directory_);
  remember_folder();
  load_station_file(drop.path);
}
