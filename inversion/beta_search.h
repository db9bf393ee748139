// Chooses the trade-off parameter beta from one Gauss-Newton step to the next so that phi_d
// reaches its target: beta is cooled while the misfit stays above the target (the cooling
// schedule of the standard tools), and once a step lands on each side of it the target is
// bracketed and beta refined by secant steps on log phi_d against log beta, which is close to
// a straight line over a decade of beta.
#pragma once

#include <optional>

namespace orvanta::inversion {

class BetaSearch {
 public:
  // `band`: the relative distance from the target that counts as reached.
  BetaSearch(double beta0, double target, double cooling = 4, double band = 0.1);

  double beta() const { return beta_; }
  bool reached(double phi_d) const;
  // Takes the misfit of a step at beta() and moves beta towards the target.
  void record(double phi_d);
  // Scales beta by target / phi_d, at most by 2 either way: keeps the misfit near the target
  // while the IRLS weights change the objective under it.
  void rescale(double phi_d);

 private:
  struct Point {
    double log_beta, log_phi_d;
  };
  double beta_, target_, cooling_, band_;
  std::optional<Point> above_, below_;  // the latest steps above and below the target
};

}  // namespace orvanta::inversion
