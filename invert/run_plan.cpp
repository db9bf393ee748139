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
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"

namespace orvanta::invert {
namespace {

using common::format_text;

model::Survey read_survey(const InvertOptions& o) {
  io::StationReadOptions read;
  try {
    read.columns = io::parse_column_names(o.columns);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--columns: ") + e.what());
  }
  read.geographic = o.geographic;
  read.crs = o.crs;
  read.height_units = io::parse_height_units(o.height_units);
  model::Survey survey = io::read_station_file(o.stations, read);

  const auto u = number_list("--uncertainty", o.uncertainty, 1, 2);
  const double floor = u[0], fraction = u.size() > 1 ? u[1] : 0.0;
  if (floor < 0 || fraction < 0)
    throw UsageError("--uncertainty: the floor and the fraction cannot be negative");
  model::assign_uncertainty(survey, floor, fraction);
  for (std::size_t i = 0; i < survey.stations.size(); ++i)
    if (!(survey.stations[i].sigma > 0))
      throw UsageError(format_text(
          "--uncertainty: station %zu (value %g mGal) gets no positive uncertainty; give a "
          "floor above 0",
          i + 1, survey.stations[i].value));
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

model::TensorMesh padded_mesh_for(const InvertOptions& o, const model::Survey& survey,
                                  std::string& origin) {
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
  if (!(layout.cell > 0) || !std::isfinite(layout.cell))
    throw UsageError("--cell: the cell size must be a positive number of km");
  if (!(layout.depth > 0) || !std::isfinite(layout.depth))
    throw UsageError("--depth: the depth must be a positive number of km");
  if (o.padding < 0) throw UsageError("--padding: the number of cells cannot be negative");
  origin = format_text(
      "built over the stations: core cells of %g km to %g km deep, %d padding "
      "cells growing by %g",
      layout.cell, layout.depth, layout.padding, layout.factor);
  return model::padded_mesh(e.xmin, e.xmax, e.ymin, e.ymax, layout);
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

void apply_model_options(const InvertOptions& o, const model::TensorMesh& mesh,
                         inversion::InversionSettings& s) {
  if (!o.bounds.empty()) {
    const auto b = number_list("--bounds", o.bounds, 2, 2);
    s.lower = b[0], s.upper = b[1];
  }
  if (const auto value = io::parse_number(o.reference)) {
    s.reference = *value;
  } else {
    s.reference_model = io::read_ubc_density(o.reference, mesh).density;
  }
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
                 int processes_here) {
  RunPlan plan;
  plan.out = o.out;
  plan.memory_available = memory_available;
  inversion::InversionSettings& s = plan.settings;
  plan.survey = read_survey(o);

  if (!o.mesh.empty()) {
    plan.mesh = io::read_ubc_mesh(o.mesh);
    plan.mesh_origin = "read from " + o.mesh;
  } else {
    plan.mesh = padded_mesh_for(o, plan.survey, plan.mesh_origin);
  }
  check_mesh_covers(plan.mesh, plan.survey, o.mesh.empty() ? "built" : "of " + o.mesh);
  apply_model_options(o, plan.mesh, s);
  if (const auto problem = inversion::settings_problem(s, plan.mesh.cell_count()); !problem.empty())
    throw UsageError(problem);

  plan.storage = plan_storage(o, plan.survey, plan.mesh, s, memory_available, processes,
                              processes_here);
  s.storage = plan.storage.storage;
  s.accuracy = plan.storage.accuracy;
  s.byte_limit = plan.storage.allowed;
  check_output_folder(plan.out);
  return plan;
}

}  // namespace orvanta::invert
