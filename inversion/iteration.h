// What every solver tells its caller: one report per iteration to an observer (the engine
// never prints), and at the end which stopping rule fired.
#pragma once

#include <functional>
#include <string_view>

namespace orvanta::inversion {

enum class StopRule {
  iteration_limit,  // the largest number of iterations was reached
  target_misfit,    // the data were fitted to the target chi-square
  exact_fit,        // the residual vanished; no further step is defined
  error_rose,       // the error stopped falling (the desktop relaxation's rule)
  cancelled,        // the observer asked to stop
  converged,        // at a fixed beta, a step no longer lowered the objective
  stalled,          // the misfit stopped falling above its target although beta kept falling
};

// A short English phrase for logs and summaries ("target misfit reached").
std::string_view describe(StopRule rule);

struct IterationReport {
  int iteration = 0;       // from 1
  double error = 0;        // the solver's own error measure (see each solver)
  double beta = 0;         // trade-off parameter; 0 where there is none
  double phi_d = 0;        // data misfit, sum of squared normalised residuals
  double chi2 = 0;         // phi_d divided by the number of data
  double phi_m = 0;        // model objective
  long bounds_active = 0;  // cells held at a density bound
};

// Called after every iteration; returning false cancels the run at that point.
using Observer = std::function<bool(const IterationReport&)>;

struct SolveOutcome {
  StopRule rule = StopRule::iteration_limit;
  int iterations = 0;
};

}  // namespace orvanta::inversion
