#include "inversion/beta_search.h"

#include <algorithm>
#include <cmath>

namespace orvanta::inversion {

BetaSearch::BetaSearch(double beta0, double target, double cooling, double band)
    : beta_(beta0), target_(target), cooling_(cooling), band_(band) {}

bool BetaSearch::reached(double phi_d) const { return std::abs(phi_d / target_ - 1) <= band_; }

void BetaSearch::record(double phi_d) {
  const Point p{std::log(beta_), std::log(std::max(phi_d, 1e-300))};
  // A larger beta gives a larger misfit; a point that contradicts the newer one is stale.
  if (phi_d > target_) {
    above_ = p;
    if (below_ && below_->log_beta >= p.log_beta) below_.reset();
  } else {
    below_ = p;
    if (above_ && above_->log_beta <= p.log_beta) above_.reset();
  }
  if (!above_) {
    beta_ *= cooling_;
    return;
  }
  if (!below_) {
    beta_ /= cooling_;
    return;
  }
  const double lo = below_->log_beta, hi = above_->log_beta;
  const double slope = (above_->log_phi_d - below_->log_phi_d) / (hi - lo);
  double next = 0.5 * (lo + hi);
  if (slope > 0) {
    const double secant = lo + (std::log(target_) - below_->log_phi_d) / slope;
    // Kept away from the bracket's ends, so that the bracket keeps shrinking.
    const double margin = 0.1 * (hi - lo);
    next = std::clamp(secant, lo + margin, hi - margin);
  }
  beta_ = std::exp(next);
}

void BetaSearch::rescale(double phi_d) {
  if (reached(phi_d) || !(phi_d > 0)) return;
  beta_ *= std::clamp(target_ / phi_d, 0.5, 2.0);
}

}  // namespace orvanta::inversion
