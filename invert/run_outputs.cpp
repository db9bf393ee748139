#include "invert/run_outputs.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/format_text.h"
#include "common/pending_file.h"
#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/ubc_gravity.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "io/vtr_writer.h"

namespace orvanta::invert {
namespace {

using common::format_text;

const std::string kStagingPrefix = ".orvanta-staging-";

// A run killed while writing leaves its staging folder behind; its process is gone.
void remove_abandoned_staging(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kStagingPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kStagingPrefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove_all(entry.path(), ec);
  }
}

// Moves every new file over its old one as a unit: the old files are kept aside in the staging
// folder until all the new ones are in place, and put back if any move fails, so the folder
// never holds results of two runs.
void replace_all(const std::filesystem::path& staging, const std::filesystem::path& dir) {
  std::vector<std::string> kept, placed;
  auto roll_back = [&] {
    std::error_code ignored;
    for (const auto& name : placed) std::filesystem::remove(dir / name, ignored);
    for (const auto& name : kept)
      std::filesystem::rename(staging / (name + ".old"), dir / name, ignored);
  };
  std::error_code ec;
  for (const auto& name : result_file_names()) {
    if (std::filesystem::exists(dir / name, ec)) {
      std::filesystem::rename(dir / name, staging / (name + ".old"), ec);
      if (ec) {
        roll_back();
        throw io::Failure(dir / name, 0, "cannot be replaced: " + ec.message());
      }
      kept.push_back(name);
    }
    std::filesystem::rename(staging / name, dir / name, ec);
    if (ec) {
      roll_back();
      throw io::Failure(dir / name, 0, "cannot be replaced: " + ec.message());
    }
    placed.push_back(name);
  }
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  common::PendingFile file(path);
  file.stream() << text;
  if (!file.written() || !file.commit()) throw io::Failure(path, 0, "cannot be written");
}

void write_convergence(const std::filesystem::path& path,
                       const std::vector<inversion::IterationReport>& history) {
  common::PendingFile file(path);
  auto& out = file.stream();
  out << "# orvanta_invert convergence: phi_d = sum of squared normalised residuals, chi2 = "
         "phi_d / N, phi_m the model objective\n"
         "iteration,beta,phi_d,chi2,phi_m,bounds_active\n";
  out.precision(10);
  for (const auto& r : history)
    out << r.iteration << ',' << r.beta << ',' << r.phi_d << ',' << r.chi2 << ',' << r.phi_m << ','
        << r.bounds_active << '\n';
  if (!file.written() || !file.commit()) throw io::Failure(path, 0, "cannot be written");
}

double rms_residual(const model::Survey& survey, const std::vector<double>& predicted) {
  double sum = 0;
  for (std::size_t i = 0; i < predicted.size(); ++i) {
    const double r = survey.stations[i].value - predicted[i];
    sum += r * r;
  }
  return predicted.empty() ? 0 : std::sqrt(sum / double(predicted.size()));
}

std::string storage_text(inversion::Storage storage) {
  return storage == inversion::Storage::dense_double ? "dense, double precision"
                                                     : "dense, single precision";
}

}  // namespace

const std::vector<std::string>& result_file_names() {
  static const std::vector<std::string> names = {"mesh.msh",        "density.den", "model.vtr",
                                                 "model.csv",       "data.csv",    "data.grv",
                                                 "convergence.csv", "summary.txt"};
  return names;
}

void write_result_files(const RunPlan& plan, const inversion::InversionResult& result,
                        const std::string& summary) {
  remove_abandoned_staging(plan.out);
  const auto staging = plan.out / (kStagingPrefix + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::remove_all(staging, ec);
  if (!std::filesystem::create_directory(staging, ec))
    throw io::Failure(staging, 0, "cannot be made");
  try {
    io::write_ubc_mesh(staging / "mesh.msh", result.model.mesh);
    io::write_ubc_density(staging / "density.den", result.model);
    io::write_vtr(staging / "model.vtr", result.model);
    io::write_model_csv(staging / "model.csv", result.model);
    io::write_data_csv(staging / "data.csv", plan.survey, result.predicted);
    io::write_ubc_gravity(staging / "data.grv", plan.survey);
    write_convergence(staging / "convergence.csv", result.history);
    write_text(staging / "summary.txt", summary);
    replace_all(staging, plan.out);
  } catch (...) {
    std::filesystem::remove_all(staging, ec);
    throw;
  }
  std::filesystem::remove_all(staging, ec);
}

bool run_succeeded(const inversion::InversionResult& result) {
  using inversion::StopRule;
  const StopRule rule = result.outcome.rule;
  // A fixed beta has no target misfit: converging at that beta is its way to finish.
  return rule == StopRule::target_misfit || rule == StopRule::iteration_limit ||
         rule == StopRule::converged;
}

std::string summary_text(const InvertOptions& o, const RunPlan& plan,
                         const inversion::InversionResult& result, const RunTimes& times) {
  const auto& mesh = result.model.mesh;
  const auto& density = result.model.density;
  const auto [lo, hi] = std::minmax_element(density.begin(), density.end());
  const std::size_t nd = plan.survey.stations.size();
  const inversion::IterationReport last =
      result.history.empty() ? inversion::IterationReport{} : result.history.back();
  const auto& s = plan.settings;

  std::string text = "orvanta_invert summary\n";
  text +=
      format_text("  result          %s\n", run_succeeded(result) ? "complete" : "NOT complete");
  text += format_text("  stopping rule   %s after %d iterations\n",
                      std::string(inversion::describe(result.outcome.rule)).c_str(),
                      result.outcome.iterations);
  text += format_text("  stations        %zu from %s\n", nd, o.stations.c_str());
  if (!plan.survey.projection.empty())
    text += format_text("  projection      %s\n", plan.survey.projection.c_str());
  text += format_text("  mesh            %d x %d x %d = %zu cells, %s\n", mesh.nx(), mesh.ny(),
                      mesh.nz(), mesh.cell_count(), plan.mesh_origin.c_str());
  text += format_text("  sensitivity     %s, %s (%s free)\n", storage_text(s.storage).c_str(),
                      bytes_text(plan.sensitivity_bytes).c_str(),
                      bytes_text(plan.memory_available).c_str());
  text += format_text(
      "  misfit          chi2/N %.4g (target %g), phi_d %.6g, rms residual %.4g mGal\n", last.chi2,
      s.chi2_target, last.phi_d, rms_residual(plan.survey, result.predicted));
  text += format_text("  beta            %.6g%s\n", result.beta, s.fixed_beta ? " (fixed)" : "");
  text += format_text("  phi_m           %.6g\n", last.phi_m);
  if (lo != density.end())
    text += format_text("  density         %.1f to %.1f kg/m^3, %ld cells at a bound\n", *lo, *hi,
                        last.bounds_active);
  text += format_text("  time            %.1f s: sensitivity %.1f s, iterations %.1f s\n",
                      times.total, result.sensitivity_seconds, result.iteration_seconds);
  text += format_text(
      "  units           km, mGal (gz positive down), kg/m^3; UBC-GIF files in m, "
      "elevation up\n");
  text += format_text("  files in        %s\n", plan.out.string().c_str());
  return text;
}

}  // namespace orvanta::invert
