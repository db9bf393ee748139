#include "invert/run_report.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "common/format_text.h"
#include "report/report_page.h"

namespace orvanta::invert {
namespace {

using common::format_text;
using report::TableGroup;

std::string or_none(const std::string& text) { return text.empty() ? "none" : text; }

std::vector<TableGroup> settings_table(const InvertOptions& o, const RunPlan& plan,
                                       const inversion::InversionResult& result,
                                       const RunTimes& times) {
  const auto& mesh = result.model.mesh;
  const auto& s = plan.settings;
  const inversion::IterationReport last =
      result.history.empty() ? inversion::IterationReport{} : result.history.back();
  const auto [lo, hi] =
      std::minmax_element(result.model.density.begin(), result.model.density.end());

  TableGroup outcome{"Result", {}};
  outcome.rows.push_back({"result", run_succeeded(result) ? "complete" : "NOT complete"});
  outcome.rows.push_back(
      {"stopping rule", format_text("%s after %d iterations",
                                    std::string(inversion::describe(result.outcome.rule)).c_str(),
                                    result.outcome.iterations)});
  outcome.rows.push_back({"χ²/N", format_text("%.4g (target %g)", last.chi2, s.chi2_target)});
  outcome.rows.push_back({"β", format_text("%.6g%s", result.beta, s.fixed_beta ? " (fixed)" : "")});
  outcome.rows.push_back({"φₘ", format_text("%.6g", last.phi_m)});
  if (lo != result.model.density.end())
    outcome.rows.push_back({"density", format_text("%.1f to %.1f kg/m³, %ld cells at a bound", *lo,
                                                   *hi, last.bounds_active)});

  TableGroup data{"Data and mesh", {}};
  data.rows.push_back(
      {"stations", format_text("%zu from %s", plan.survey.stations.size(), o.stations.c_str())});
  if (!plan.survey.projection.empty()) data.rows.push_back({"projection", plan.survey.projection});
  data.rows.push_back(
      {"uncertainty",
       o.uncertainty + " (mGal floor, fraction of |value|; where the file gives none)"});
  data.rows.push_back(
      {"mesh", format_text("%d × %d × %d = %zu cells, %s", mesh.nx(), mesh.ny(), mesh.nz(),
                           mesh.cell_count(), plan.mesh_origin.c_str())});

  TableGroup settings{"Settings", {}};
  settings.rows.push_back({"bounds", o.bounds.empty() ? "none" : o.bounds + " kg/m³"});
  settings.rows.push_back(
      {"reference", s.reference_model.empty() ? o.reference + " kg/m³" : o.reference});
  settings.rows.push_back({"alphas (s, x, y, z)", o.alphas});
  settings.rows.push_back({"depth weighting", o.depth_weighting});
  settings.rows.push_back({"norms (s, x, y, z)", o.norms});
  settings.rows.push_back({"target χ²/N", format_text("%g", o.chi2)});
  settings.rows.push_back({"largest number of iterations", format_text("%d", o.max_iterations)});
  settings.rows.push_back(
      {"threads", o.threads == 0 ? "every core" : format_text("%d", o.threads)});

  TableGroup storage{"Sensitivity storage", {}};
  storage.rows.push_back(
      {"kept as", format_text("%s, %s (%s free)", storage_name(s.storage).c_str(),
                              bytes_text(result.storage.bytes).c_str(),
                              bytes_text(plan.memory_available).c_str())});
  storage.rows.push_back({"chosen", plan.storage.reason});
  if (s.storage == inversion::Storage::wavelet)
    storage.rows.push_back(
        {"compression",
         format_text("%.1f : 1, accuracy %g; the compressed product is off by "
                     "%.3f %% rms on the model found",
                     result.storage.ratio(), s.accuracy, 100 * result.storage.product_error)});
  storage.rows.push_back({"memory cap", or_none(o.memory)});

  TableGroup time{"Times", {}};
  time.rows.push_back({"total", format_text("%.1f s up to the files", times.total)});
  time.rows.push_back({"sensitivity", format_text("%.1f s", result.sensitivity_seconds)});
  time.rows.push_back({"iterations", format_text("%.1f s", result.iteration_seconds)});
  return {outcome, data, settings, storage, time};
}

}  // namespace

std::optional<std::string> run_report(const InvertOptions& options, const RunPlan& plan,
                                      const inversion::InversionResult& result,
                                      const RunTimes& times, std::ostream& err) {
  if (options.report == "off") return std::nullopt;
  const auto& settings = plan.settings;
  const double constant_reference = settings.reference;
  const std::span<const double> reference = settings.reference_model.empty()
                                                ? std::span<const double>(&constant_reference, 1)
                                                : std::span<const double>(settings.reference_model);
  try {
    return report::report_page(
        {"orvanta_invert: " + std::filesystem::path(options.stations).filename().string(),
         format_text("Regularised gravity inversion of %s; results in %s. Units: km, mGal "
                     "(gz positive down), kg/m³.",
                     options.stations.c_str(), plan.out.string().c_str()),
         {plan.survey, result.predicted},
         {result.model.mesh, result.model.density, reference},
         {result.history, settings.chi2_target},
         settings_table(options, plan, result, times)});
  } catch (const std::bad_alloc&) {
    err << "orvanta_invert: report.html: out of memory while drawing; the other files are "
           "written\n";
  } catch (const std::exception& e) {
    err << "orvanta_invert: report.html: cannot be drawn (" << e.what()
        << "); the other files are written\n";
  }
  return std::nullopt;
}

}  // namespace orvanta::invert
