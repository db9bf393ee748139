/*
 * Builds a survey from the station table, runs the library's inversion on it and returns one
 * outcome, so that the caller tests fields instead of catching std::exception. The survey comes
 * first because the inversion reads it, and it travels back beside the result. Exceptions become
 * refusal texts, and a run that was not cancelled is also refused when its densities or
 * predictions are not finite.
 */
#include "gui/regularised_run.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "gui/exports.h"

namespace orvanta::gui {
namespace {

// An empty vector passes as finite.
bool all_finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

}  // namespace

const char* stop_rule_text(inversion::StopRule rule) {
  switch (rule) {
    case inversion::StopRule::iteration_limit: return "limite de iteraciones";
    case inversion::StopRule::target_misfit: return "ajuste alcanzado";
    case inversion::StopRule::exact_fit: return "ajuste exacto";
    case inversion::StopRule::error_rose: return "el error subio";
    case inversion::StopRule::cancelled: return "cancelada";
    case inversion::StopRule::converged: return "convergio";
    case inversion::StopRule::stalled: return "el ajuste se estanco por encima del objetivo";
  }
  return "";
}

RegularisedOutcome run_regularised(const TMatrix<double>& d, double zs,
                                   const RegularisedChoice& choice,
                                   const inversion::Observer& observer,
                                   const inversion::BuildProgress& progress) {
  RegularisedOutcome out;
  if (d.n_rows == 0 || d.n_cols < 3) {
    out.refusal = "no hay datos: abra antes un archivo de estaciones";
    return out;
  }
  try {
    out.survey = station_survey(d, zs, choice.floor, choice.fraction);
    out.result = inversion::invert(out.survey, choice.mesh, choice.settings, observer, progress);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler must stay ahead of the general
    // one.
    out.refusal = "memoria insuficiente para la inversion regularizada";
    return out;
  } catch (const std::exception& error) {
    out.refusal = std::string("la inversion regularizada no pudo correr: ") + error.what();
    return out;
  }
  // A cancelled run skips the finiteness test and comes back with no refusal, only with this flag
  // set.
  out.cancelled = out.result.outcome.rule == inversion::StopRule::cancelled;
  if (!out.cancelled &&
      (!all_finite(out.result.model.density) || !all_finite(out.result.predicted)))
    out.refusal = "el resultado no es finito (NaN o infinito): no se guarda el modelo";
  return out;
}

}  // namespace orvanta::gui
