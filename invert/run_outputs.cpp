#include "invert/run_outputs.h"

#include <algorithm>
#include <cmath>

#include "common/file_set.h"
#include "common/format_text.h"
#include "common/pending_file.h"
#include "common/results_folder.h"
#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/ubc_gravity.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "io/vtr_writer.h"

namespace orvanta::invert {
namespace {

using common::format_text;

const std::string kReportName = "report.html";
const std::string kUnfinished = "unfinished";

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

}  // namespace

const std::vector<std::string>& result_file_names() {
  static const std::vector<std::string> names = {"mesh.msh",        "density.den", "model.vtr",
                                                 "model.csv",       "data.csv",    "data.grv",
                                                 "convergence.csv", "summary.txt"};
  return names;
}

ResultState state_of(const inversion::InversionResult& result) {
  return run_succeeded(result) ? ResultState::complete : ResultState::unfinished;
}

std::filesystem::path results_folder(const std::filesystem::path& out, ResultState state) {
  return state == ResultState::complete ? out : out / kUnfinished;
}

void hold_output_folder(std::optional<common::ResultsFolder>& held,
                        const std::filesystem::path& out) {
  std::error_code ec;
  if (held || !std::filesystem::is_directory(out, ec)) return;
  held.emplace(out);
  if (held->held()) return;
  const std::string why =
      held->busy()
          ? "is in use by another run, which holds " + held->lock_file().string() +
                "; wait for it to end or give another --out"
          : "cannot be locked: " + held->lock_file().string() + ": " + held->error().message();
  held.reset();
  throw io::Failure(out, 0, "the output folder " + why);
}

void write_result_files(const common::ResultsFolder& held, ResultState state, const RunPlan& plan,
                        const inversion::InversionResult& result, const std::string& summary,
                        const std::optional<std::string>& report) {
  const bool complete = state == ResultState::complete;
  std::vector<std::string> names = result_file_names();
  if (report) names.push_back(kReportName);
  common::FileSet files(held, names, complete ? "" : kUnfinished);
  if (!files.ready()) throw io::Failure(files.staging(), 0, "cannot be made");
  io::write_ubc_mesh(files.staged("mesh.msh"), result.model.mesh);
  io::write_ubc_density(files.staged("density.den"), result.model);
  io::write_vtr(files.staged("model.vtr"), result.model);
  io::write_model_csv(files.staged("model.csv"), result.model);
  io::write_data_csv(files.staged("data.csv"), plan.survey, result.predicted);
  io::write_ubc_gravity(files.staged("data.grv"), plan.survey);
  write_convergence(files.staged("convergence.csv"), result.history);
  write_text(files.staged("summary.txt"), summary);
  if (report) write_text(files.staged(kReportName), *report);
  if (const auto failure = files.commit())
    throw io::Failure(failure->path, 0, "cannot be replaced: " + failure->error.message());
  if (!report) {
    const auto earlier = results_folder(held.path(), state) / kReportName;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(earlier, ignored))
      std::filesystem::remove(earlier, ignored);
  }
  if (!complete) return;
  if (const auto error = files.discard(kUnfinished))
    throw io::Failure(held.path() / kUnfinished, 0,
                      "the files of an unfinished run, which the complete results outdate, "
                      "cannot be removed: " +
                          error.message());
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
  text += format_text("  sensitivity     %s, %s (%s free)\n", storage_name(s.storage).c_str(),
                      bytes_text(result.storage.bytes).c_str(),
                      bytes_text(plan.memory_available).c_str());
  text += format_text("  storage chosen  %s\n", plan.storage.reason.c_str());
  if (s.storage == inversion::Storage::wavelet)
    text += format_text(
        "  compression     %.1f : 1 (%.2f %% of the coefficients kept), accuracy %g; the "
        "compressed product is off by %.3f %% rms on the model found\n",
        result.storage.ratio(), 100.0 / result.storage.ratio(), s.accuracy,
        100 * result.storage.product_error);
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
  if (state_of(result) == ResultState::complete)
    text += format_text("  files in        %s\n", plan.out.string().c_str());
  else
    text += format_text("  files in        %s (the results in %s are left as they were)\n",
                        results_folder(plan.out, ResultState::unfinished).string().c_str(),
                        plan.out.string().c_str());
  return text;
}

}  // namespace orvanta::invert
