#include "invert/run_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/file_set.h"
#include "common/format_text.h"
#include "invert/option_values.h"
#include "io/failure.h"
#include "io/number.h"
#include "io/station_file.h"
#include "io/station_limits.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"

namespace orvanta::invert {
namespace {

using common::format_text;

// Options that only apply to some station files are refused where they would be ignored.
io::StationReadOptions read_options(const InvertOptions& o) {
  io::StationReadOptions read;
  try {
    read.columns = io::parse_column_names(o.columns);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--columns: ") + e.what());
  }
  if (!o.crs.empty() && !o.geographic)
    throw UsageError(
        "--crs names the projection of longitude and latitude: give --geographic too, or leave "
        "--crs out when x and y are in km already");
  read.geographic = o.geographic;
  read.crs = o.crs;
  read.height_units = io::parse_height_units(o.height_units);
  read.format = io::detect_station_format(o.stations);
  if (!o.columns.empty() && read.format != io::StationFormat::table)
    throw UsageError("--columns chooses among the columns a header line names, and " + o.stations +
                     (read.format == io::StationFormat::xyz
                          ? " has none (its first line is an .xyz station: x y value)"
                          : " is a UBC-GIF observation file (E N ELEV Grav [Err])"));
  return read;
}

std::string where(const InvertOptions& o, const model::Station& s) {
  return s.line > 0 ? o.stations + ":" + std::to_string(s.line) : o.stations;
}

model::Survey read_survey(const InvertOptions& o) {
  model::Survey survey = io::read_station_file(o.stations, read_options(o));

  const auto u = number_list("--uncertainty", o.uncertainty, 1, 2);
  const double floor = u[0], fraction = u.size() > 1 ? u[1] : 0.0;
  if (floor < 0 || fraction < 0)
    throw UsageError("--uncertainty: the floor and the fraction cannot be negative");
  model::assign_uncertainty(survey, floor, fraction);
  // The readers held the file's own uncertainties to the limits: what fails here came from the
  // option.
  for (const auto& station : survey.stations)
    if (const std::string problem = io::uncertainty_problem(station.sigma); !problem.empty())
      throw UsageError(format_text(
          "--uncertainty %s: for the station at %s (value %g mGal), %s; give a floor of at "
          "least %g mGal",
          o.uncertainty.c_str(), where(o, station).c_str(), station.value, problem.c_str(),
          io::kMinStationUncertainty));
  return survey;
}

// 1, 2 or 5 times a power of ten, at most `value`: cell sizes people recognise.
double round_down_nicely(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * decade <= value) return step * decade;
  return decade;
}

struct Extent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

Extent extent_of(const model::Survey& survey) {
  Extent e{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (const auto& s : survey.stations) {
    e.xmin = std::min(e.xmin, s.x), e.xmax = std::max(e.xmax, s.x);
    e.ymin = std::min(e.ymin, s.y), e.ymax = std::max(e.ymax, s.y);
  }
  return e;
}

// More padding cells than this only pad the far field: the 30th is already 2,600 times the
// core cell at the usual growth of 1.3.
constexpr int kMaxPadding = 30;

model::TensorMesh padded_mesh_for(const InvertOptions& o, const model::Survey& survey,
                                  std::string& origin) {
  if (!std::isfinite(o.cell) || !(o.cell == 0 || o.cell >= model::kMinCellWidth))
    throw UsageError(
        format_text("--cell %g: give a cell size of at least %g km, or 0 for the "
                    "mean station spacing",
                    o.cell, model::kMinCellWidth));
  if (!std::isfinite(o.depth) || !(o.depth >= 0 && o.depth <= model::kMaxMeshCoordinate))
    throw UsageError(
        format_text("--depth %g: give a depth from 0 (half the wider side of the "
                    "survey) to %.0f km",
                    o.depth, model::kMaxMeshCoordinate));
  if (o.padding < 0 || o.padding > kMaxPadding)
    throw UsageError(format_text("--padding %d: give from 0 to %d cells", o.padding, kMaxPadding));

  const Extent e = extent_of(survey);
  const double wx = e.xmax - e.xmin, wy = e.ymax - e.ymin, wider = std::max(wx, wy);
  model::PaddedMeshLayout layout;
  layout.padding = o.padding;
  layout.cell = o.cell;
  if (layout.cell == 0) {
    const double area = std::max(wx, wider / 100) * std::max(wy, wider / 100);
    const double spacing = std::sqrt(area / double(survey.stations.size()));
    if (!(spacing > 0))
      throw UsageError("--cell: the stations share one position; give the cell size in km");
    layout.cell = round_down_nicely(spacing);
  }
  layout.depth = o.depth > 0 ? o.depth : std::max(wider / 2, layout.cell);
  if (const std::string problem =
          model::padded_mesh_problem(e.xmin, e.xmax, e.ymin, e.ymax, layout);
      !problem.empty())
    throw UsageError(format_text(
        "the mesh over the stations (x %g to %g km, y %g to %g km) in cells of %g km to %g km "
        "deep with %d padding cells: %s; give a larger --cell, a smaller --depth or fewer "
        "--padding cells",
        e.xmin, e.xmax, e.ymin, e.ymax, layout.cell, layout.depth, layout.padding,
        problem.c_str()));
  origin = format_text(
      "built over the stations: core cells of %g km to %g km deep, %d padding "
      "cells growing by %g",
      layout.cell, layout.depth, layout.padding, layout.factor);
  return model::padded_mesh(e.xmin, e.xmax, e.ymin, e.ymax, layout);
}

// A station far outside the rest is most likely a typing slip, and a mesh built over every
// station then spends most of its cells where no station is: said before the mesh is built,
// since such a mesh may be refused.
void warn_of_strays(const InvertOptions& o, const model::Survey& survey, const WarningSink& warn) {
  model::SurveyCore core;
  const auto strays = model::stray_stations(survey, &core);
  constexpr std::size_t kNamed = 5;
  for (std::size_t n = 0; n < strays.size() && n < kNamed; ++n) {
    const auto& s = survey.stations[strays[n]];
    warn(format_text(
        "%s: the station at x %g, y %g km lies far outside the others (most lie within x %g to "
        "%g, y %g to %g km): is a coordinate mistyped? %s",
        where(o, s).c_str(), s.x, s.y, core.xmin, core.xmax, core.ymin, core.ymax,
        o.mesh.empty() ? "The mesh built over the stations reaches it too"
                       : "It needs the mesh to reach it"));
  }
  if (strays.size() > kNamed)
    warn(format_text("%zu more stations lie as far outside the others", strays.size() - kNamed));
}

// Stations off the mesh would see its edge as a density contrast, and stations below its top
// would sit inside cells that the model treats as rock.
void check_mesh_covers(const model::TensorMesh& mesh, const model::Survey& survey,
                       const std::string& mesh_name) {
  const auto xs = mesh.x_nodes(), ys = mesh.y_nodes();
  for (std::size_t i = 0; i < survey.stations.size(); ++i) {
    const auto& s = survey.stations[i];
    if (s.x < xs.front() || s.x > xs.back() || s.y < ys.front() || s.y > ys.back())
      throw UsageError(format_text(
          "station %zu at x %g, y %g km lies outside the mesh %s (x %g to %g, y %g to %g km)",
          i + 1, s.x, s.y, mesh_name.c_str(), xs.front(), xs.back(), ys.front(), ys.back()));
    if (s.z > mesh.z0 + 1e-6)
      throw UsageError(format_text(
          "station %zu is %g km below the top of the mesh %s: the mesh must start at or below "
          "the stations",
          i + 1, s.z - mesh.z0, mesh_name.c_str()));
  }
}

// A density of an option in kg/m^3, within the limit every density is held to.
double density_option(const char* flag, double value) {
  if (std::abs(value) > io::kMaxDensity)
    throw UsageError(format_text("%s: %g kg/m^3 lies beyond the limit of ±%.0f kg/m^3", flag, value,
                                 io::kMaxDensity));
  return value;
}

// Everything but a reference model file, which is read once the storage is planned: it holds
// one value per cell.
void apply_model_options(const InvertOptions& o, inversion::InversionSettings& s) {
  if (!o.bounds.empty()) {
    const auto b = number_list("--bounds", o.bounds, 2, 2);
    s.lower = density_option("--bounds", b[0]), s.upper = density_option("--bounds", b[1]);
  }
  if (const auto value = io::parse_number(o.reference))
    s.reference = density_option("--reference", *value);
  if (!o.alphas.empty()) {
    const auto a = number_list("--alphas", o.alphas, 4, 4);
    s.alpha_s = a[0], s.alpha_x = a[1], s.alpha_y = a[2], s.alpha_z = a[3];
  }
  if (o.depth_weighting == "off") {
    s.weighting = inversion::Weighting::none;
  } else if (o.depth_weighting == "sensitivity") {
    s.weighting = inversion::Weighting::sensitivity;
  } else {
    s.weighting = inversion::Weighting::depth;
    s.depth_exponent = number_list("--depth-weighting", o.depth_weighting, 1, 1)[0];
  }
  const auto p = number_list("--norms", o.norms, 4, 4);
  s.p_s = p[0], s.p_x = p[1], s.p_y = p[2], s.p_z = p[3];
  s.chi2_target = o.chi2;
  s.fixed_beta = o.beta;
  s.max_iterations = o.max_iterations;
  s.threads = o.threads;
}

void check_output_folder(const std::filesystem::path& out) {
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec || !std::filesystem::is_directory(out))
    throw io::Failure(out, 0, "the output folder cannot be made");
  // The probe is a folder of a new name, so no file there (nor a link planted under a known
  // name) is ever opened.
  if (const auto error = common::try_staging(out))
    throw io::Failure(out, 0, "the output folder is not writable: " + error.message());
}

}  // namespace

RunPlan plan_run(const InvertOptions& o, std::uint64_t memory_available, int processes,
                 int processes_here, const WarningSink& warn) {
  RunPlan plan;
  plan.out = o.out;
  plan.memory_available = memory_available;
  inversion::InversionSettings& s = plan.settings;
  plan.survey = read_survey(o);
  if (warn) warn_of_strays(o, plan.survey, warn);

  if (!o.mesh.empty()) {
    plan.mesh = io::read_ubc_mesh(o.mesh);
    plan.mesh_origin = "read from " + o.mesh;
  } else {
    plan.mesh = padded_mesh_for(o, plan.survey, plan.mesh_origin);
  }
  check_mesh_covers(plan.mesh, plan.survey, o.mesh.empty() ? "built" : "of " + o.mesh);
  apply_model_options(o, s);
  if (const auto problem = inversion::settings_problem(s, plan.mesh.cell_count()); !problem.empty())
    throw UsageError(problem);

  plan.storage = plan_storage(o, plan.survey, plan.mesh, s, memory_available, processes,
                              processes_here);
  s.storage = plan.storage.storage;
  s.accuracy = plan.storage.accuracy;
  s.byte_limit = plan.storage.allowed;
  if (!io::parse_number(o.reference)) {
    s.reference_model = io::read_ubc_density(o.reference, plan.mesh).density;
    if (const auto problem = inversion::settings_problem(s, plan.mesh.cell_count());
        !problem.empty())
      throw UsageError(problem);
  }
  check_output_folder(plan.out);
  return plan;
}

}  // namespace orvanta::invert
