#include "gui/exports.h"

#include <string>

#include "gui/regularised_form.h"
#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/number.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "io/vtr_writer.h"

namespace orvanta::gui {
namespace {

namespace fs = std::filesystem;

fs::path with_extension(fs::path chosen, const char* extension) {
  if (chosen.extension() != extension) chosen += extension;
  return chosen;
}

// Read as the dialog reads it, whatever the locale's decimal mark.
double default_of(FormField field) {
  return io::parse_number(describe(field).default_text).value();
}

}  // namespace

model::Survey station_survey(const TMatrix<double>& d, double zs, double floor, double fraction) {
  model::Survey survey;
  survey.stations.reserve(d.n_rows);
  for (unsigned r = 0; r < d.n_rows; ++r)
    survey.stations.push_back({d[int(r)][0], d[int(r)][1], zs, d[int(r)][2], 0});
  model::assign_uncertainty(survey, floor, fraction);
  return survey;
}

model::Survey relaxation_survey(const TMatrix<double>& d, double zs) {
  return station_survey(d, zs, default_of(FormField::floor), default_of(FormField::fraction));
}

std::vector<fs::path> model_export_paths(const fs::path& chosen, ModelFormat format) {
  switch (format) {
    case ModelFormat::ubc: {
      fs::path stem = chosen;
      if (stem.extension() == ".msh" || stem.extension() == ".den") stem.replace_extension();
      return {with_extension(stem, ".msh"), with_extension(stem, ".den")};
    }
    case ModelFormat::vtr:
      return {with_extension(chosen, ".vtr")};
    case ModelFormat::csv:
      return {with_extension(chosen, ".csv")};
  }
  return {};
}

fs::path data_export_path(const fs::path& chosen) { return with_extension(chosen, ".csv"); }

fs::path picture_export_path(const fs::path& chosen) { return with_extension(chosen, ".png"); }

std::vector<fs::path> export_model(const model::CubeModel& model, ModelFormat format,
                                   const fs::path& chosen) {
  const auto paths = model_export_paths(chosen, format);
  switch (format) {
    case ModelFormat::ubc:
      io::write_ubc_density(paths[1], model);
      io::write_ubc_mesh(paths[0], model.mesh);
      break;
    case ModelFormat::vtr:
      io::write_vtr(paths[0], model);
      break;
    case ModelFormat::csv:
      io::write_model_csv(paths[0], model);
      break;
  }
  return paths;
}

fs::path export_data(const model::Survey& survey, const TMatrix<double>& field,
                     const fs::path& chosen) {
  const fs::path path = data_export_path(chosen);
  if (field.n_rows != survey.stations.size() || field.n_cols < 1)
    throw io::Failure(path, 0,
                      std::to_string(field.n_rows) + " fitted values for " +
                          std::to_string(survey.stations.size()) + " stations");
  std::vector<double> predicted(field.n_rows);
  for (unsigned r = 0; r < field.n_rows; ++r) predicted[r] = field[int(r)][0];
  io::write_data_csv(path, survey, predicted);
  return path;
}

}  // namespace orvanta::gui
