#include "inversion/regularised_inversion.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "common/format_text.h"
#include "inversion/beta_search.h"
#include "inversion/cell_weights.h"
#include "inversion/model_objective.h"
#include "inversion/projected_gauss_newton.h"
#include "inversion/sensitivity_build.h"

namespace orvanta::inversion {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Cooling factor of beta between Gauss-Newton steps until the target is bracketed.
constexpr double kCooling = 4;
// The IRLS threshold epsilon starts at the largest |row| of the least-squares model and is
// halved each step down to this fraction of its start (Fournier & Oldenburg 2019 cool it
// likewise, from a large value to a small one).
constexpr double kEpsilonCooling = 2, kEpsilonFloor = 1e-2;
// IRLS ends when the threshold has reached its floor and a step changes the model by less
// than this fraction of its norm.
constexpr double kModelChange = 5e-3;
// At a fixed beta, the run ends when a step lowers phi by less than this fraction.
constexpr double kConverged = 1e-4;
// The misfit has stalled when it fell by less than this fraction over kStallSteps steps
// although beta kept falling.
constexpr double kStallFraction = 1e-2;
constexpr int kStallSteps = 3;
constexpr int kPowerIterations = 6;

double norm(std::span<const double> v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum);
}

double change(std::span<const double> a, std::span<const double> b) {
  double sum = 0;
  for (std::size_t j = 0; j < a.size(); ++j) sum += (a[j] - b[j]) * (a[j] - b[j]);
  return std::sqrt(sum) / std::max(norm(b), 1e-300);
}

class Run {
 public:
  Run(const model::Survey& survey, const InversionSettings& settings, const Observer& observer,
      std::vector<IterationReport>& history)
      : settings_(settings),
        observer_(observer),
        history_(history),
        data_count_(survey.stations.size()),
        target_(settings.chi2_target * double(survey.stations.size())) {}

  // Reports a step; false when the observer cancelled. A step whose misfit or model objective
  // is not finite ends the run with a NonFiniteResult: no later step can mend it, and a stopping
  // rule would report it as a result.
  bool report(const ModelState& s, double beta) {
    if (!std::isfinite(s.phi_d) || !std::isfinite(s.phi_m))
      throw NonFiniteResult(common::format_text(
          "step %zu of the inversion gave phi_d = %g and phi_m = %g at beta %g, which are not "
          "all finite numbers; no result is kept (look for extreme values, uncertainties, "
          "alphas or beta)",
          history_.size() + 1, s.phi_d, s.phi_m, beta));
    IterationReport r;
    r.iteration = static_cast<int>(history_.size()) + 1;
    r.beta = beta;
    r.phi_d = s.phi_d;
    r.chi2 = s.phi_d / double(data_count_);
    r.phi_m = s.phi_m;
    r.error = s.phi_d + beta * s.phi_m;
    r.bounds_active = s.at_bounds;
    history_.push_back(r);
    if (observer_ && !observer_(r)) {
      outcome_ = StopRule::cancelled;
      return false;
    }
    return true;
  }
  // Ends the run at the iteration limit; checked after the step's own stopping rules.
  bool spent() {
    if (int(history_.size()) < settings_.max_iterations) return false;
    outcome_ = StopRule::iteration_limit;
    return true;
  }
  bool stalled(double phi_d) const {
    const std::size_t n = history_.size();
    return n > std::size_t(kStallSteps) &&
           phi_d > (1 - kStallFraction) * history_[n - 1 - kStallSteps].phi_d;
  }
  double target() const { return target_; }
  StopRule outcome() const { return *outcome_; }
  void finish(StopRule rule) { outcome_ = rule; }
  void resume() { outcome_.reset(); }

 private:
  const InversionSettings& settings_;
  const Observer& observer_;
  std::vector<IterationReport>& history_;
  std::size_t data_count_;
  double target_;
  std::optional<StopRule> outcome_;
};

struct Engine {
  const model::Survey& survey;
  const model::TensorMesh& mesh;
  const InversionSettings& settings;
  const Sensitivity& g;
  const std::vector<double>& weights;

  std::array<double, kTermCount> norms() const {
    return {settings.p_s, settings.p_x, settings.p_y, settings.p_z};
  }

  // Least squares: cool beta to the target and refine it there (or iterate at the fixed beta).
  ModelState least_squares(const ProjectedGaussNewton& solver, Run& run, BetaSearch& search,
                           ModelState state, const ConjugateGradientLimits& limits) const {
    for (;;) {
      const double beta = search.beta();
      const double phi_before = state.phi_d + beta * state.phi_m;
      state = solver.step(state, beta, limits);
      if (!run.report(state, beta)) return state;
      if (settings.fixed_beta) {
        if (phi_before - (state.phi_d + beta * state.phi_m) <= kConverged * phi_before) {
          run.finish(StopRule::converged);
          return state;
        }
      } else if (search.reached(state.phi_d)) {
        run.finish(StopRule::target_misfit);
        return state;
      } else if (state.phi_d > run.target() && run.stalled(state.phi_d)) {
        run.finish(StopRule::stalled);
        return state;
      }
      if (run.spent()) return state;
      if (!settings.fixed_beta) search.record(state.phi_d);
    }
  }

  // Sparse norms by IRLS from the least-squares model, beta kept near the target.
  ModelState sparse(const ProjectedGaussNewton& solver, ModelObjective& objective, Run& run,
                    BetaSearch& search, ModelState state,
                    const ConjugateGradientLimits& limits) const {
    const auto p = norms();
    std::array<double, kTermCount> epsilon{}, floor{};
    for (int t = 0; t < kTermCount; ++t) {
      const auto rows = objective.term_rows(t, state.m);
      double largest = 0;
      for (double x : rows) largest = std::max(largest, std::abs(x));
      epsilon[std::size_t(t)] = largest > 0 ? largest : 1.0;
      floor[std::size_t(t)] = kEpsilonFloor * epsilon[std::size_t(t)];
    }
    for (bool first = true;; first = false) {
      bool at_floor = true;
      for (int t = 0; t < kTermCount; ++t) {
        const std::size_t ti = std::size_t(t);
        if (p[ti] >= 2) continue;
        if (!first) epsilon[ti] = std::max(floor[ti], epsilon[ti] / kEpsilonCooling);
        at_floor = at_floor && epsilon[ti] <= floor[ti];
        objective.set_irls_weights(
            t, sparse_norm_weights(objective.term_rows(t, state.m), p[ti], epsilon[ti]));
      }
      solver.refresh_model_objective(state);
      if (!settings.fixed_beta && !first) search.rescale(state.phi_d);
      const double beta = search.beta();
      const auto previous = state.m;
      state = solver.step(state, beta, limits);
      if (!run.report(state, beta)) return state;
      const bool settled = at_floor && change(state.m, previous) < kModelChange;
      if (settled && (settings.fixed_beta || search.reached(state.phi_d))) {
        run.finish(settings.fixed_beta ? StopRule::converged : StopRule::target_misfit);
        return state;
      }
      if (run.spent()) return state;
    }
  }

  InversionResult solve(std::vector<double> column_squares, const Observer& observer) const {
    InversionResult result;
    const auto start = Clock::now();
    std::vector<double> observed, sigma;
    for (const auto& s : survey.stations) {
      observed.push_back(s.value);
      sigma.push_back(s.sigma);
    }
    std::vector<double> reference = settings.reference_model;
    if (reference.empty()) reference.assign(mesh.cell_count(), settings.reference);

    const std::array<double, kTermCount> alphas{settings.alpha_s, settings.alpha_x,
                                                settings.alpha_y, settings.alpha_z};
    ModelObjective objective(mesh, weights, reference, alphas);
    const Bounds bounds{settings.lower, settings.upper};
    ProjectedGaussNewton solver(g, observed, sigma, std::move(column_squares), objective, bounds);

    double beta0 = settings.fixed_beta.value_or(0);
    if (!settings.fixed_beta) {
      const double model_eigenvalue = solver.largest_model_eigenvalue(kPowerIterations, 1);
      beta0 =
          solver.largest_data_eigenvalue(kPowerIterations, 2) / std::max(model_eigenvalue, 1e-300);
    }
    Run run(survey, settings, observer, result.history);
    BetaSearch search(beta0, run.target(), kCooling);
    const ConjugateGradientLimits limits;

    ModelState state = solver.evaluate(reference);
    state = least_squares(solver, run, search, std::move(state), limits);
    const auto p = norms();
    const bool sparse_norms = std::any_of(p.begin(), p.end(), [](double v) { return v < 2; });
    if (sparse_norms &&
        (run.outcome() == StopRule::target_misfit || run.outcome() == StopRule::converged)) {
      run.resume();
      state = sparse(solver, objective, run, search, std::move(state), limits);
    }

    result.model = model::CubeModel{mesh, std::move(state.m)};
    result.predicted = std::move(state.predicted);
    result.outcome = {run.outcome(), static_cast<int>(result.history.size())};
    result.beta = result.history.empty() ? beta0 : result.history.back().beta;
    result.iteration_seconds = seconds_since(start);
    return result;
  }
};

// Root mean square of a - b over that of b.
double relative_rms_difference(std::span<const double> a, std::span<const double> b) {
  double difference = 0, reference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference += (a[i] - b[i]) * (a[i] - b[i]);
    reference += b[i] * b[i];
  }
  return reference > 0 ? std::sqrt(difference / reference) : 0.0;
}

// The cell weights, and the exact column sums when finding the weights needed them first.
std::vector<double> weights_before_build(const model::Survey& survey,
                                         const model::TensorMesh& mesh,
                                         const InversionSettings& settings,
                                         const BuildProgress& progress, const RowShare& share) {
  switch (settings.weighting) {
    case Weighting::depth:
      return depth_weights(mesh, survey, settings.depth_exponent);
    case Weighting::sensitivity:
      // Compressed rows are divided by the weights, so these must come from a first pass
      // over the exact rows; dense rows give them after the build.
      if (settings.storage == Storage::wavelet)
        return sensitivity_weights(
            mesh, exact_column_squares(survey, mesh, settings.threads, progress, share));
      break;
    case Weighting::none:
      break;
  }
  return std::vector<double>(mesh.cell_count(), 1.0);
}

}  // namespace

InversionResult invert(const model::Survey& survey, const model::TensorMesh& mesh,
                       const InversionSettings& settings, const Observer& observer,
                       const BuildProgress& progress, const RowShare& share) {
  if (const auto problem = settings_problem(settings, mesh.cell_count()); !problem.empty())
    throw std::invalid_argument(problem);
  if (survey.stations.empty()) throw std::invalid_argument("the survey has no station");
  for (const auto& s : survey.stations)
    if (!(s.sigma > 0) || !std::isfinite(s.sigma))
      throw std::invalid_argument("a station has no positive uncertainty");

  const auto start = Clock::now();
  std::vector<double> weights = weights_before_build(survey, mesh, settings, progress, share);
  const StorageChoice choice{settings.storage, settings.accuracy, settings.byte_limit};
  BuiltSensitivity built = build_sensitivity_storage(survey, mesh, choice, weights,
                                                     settings.threads, progress, share);
  if (settings.weighting == Weighting::sensitivity && settings.storage != Storage::wavelet)
    weights = sensitivity_weights(mesh, built.column_squares);
  const double build_seconds = seconds_since(start);

  InversionResult result = Engine{survey, mesh, settings, built.g, weights}.solve(
      std::move(built.column_squares), observer);
  result.sensitivity_seconds = build_seconds;
  result.storage = {settings.storage, built.bytes, built.kept,
                    std::uint64_t(survey.stations.size()) * mesh.cell_count(), 0.0};
  if (settings.storage == Storage::wavelet) {
    // The files then hold what the model really attracts, and the summary says by how much the
    // compressed product the steps saw was off.
    auto exact = exact_forward(survey, mesh, result.model.density, settings.threads, share);
    result.storage.product_error = relative_rms_difference(result.predicted, exact);
    result.predicted = std::move(exact);
  }
  const auto finite = [](std::span<const double> v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  if (!finite(result.model.density) || !finite(result.predicted))
    throw NonFiniteResult(
        "the inversion's model or its predicted data hold values that are not finite numbers; "
        "no result is kept");
  return result;
}

}  // namespace orvanta::inversion
