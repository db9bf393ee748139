#include <cmath>
#include <limits>

#include "inversion/regularised_inversion.h"

namespace orvanta::inversion {
namespace {

bool number(double v) { return !std::isnan(v); }
bool finite(double v) { return std::isfinite(v); }

}  // namespace

std::string settings_problem(const InversionSettings& s, std::size_t cell_count) {
  if (!number(s.lower) || !number(s.upper) || s.lower == std::numeric_limits<double>::infinity() ||
      s.upper == -std::numeric_limits<double>::infinity())
    return "the density bounds must be numbers, the lower one below +inf and the upper above -inf";
  if (!(s.lower < s.upper)) return "the lower density bound must lie below the upper one (kg/m^3)";
  if (!finite(s.reference)) return "the reference density must be a finite number (kg/m^3)";
  if (!s.reference_model.empty()) {
    if (s.reference_model.size() != cell_count)
      return "the reference model has " + std::to_string(s.reference_model.size()) +
             " values for a mesh of " + std::to_string(cell_count) + " cells";
    for (double v : s.reference_model)
      if (!finite(v)) return "the reference model holds a value that is not a finite number";
  }
  const double alphas[] = {s.alpha_s, s.alpha_x, s.alpha_y, s.alpha_z};
  bool any_alpha = false;
  for (double a : alphas) {
    if (!finite(a) || a < 0) return "every alpha must be a finite number, 0 or more";
    any_alpha = any_alpha || a > 0;
  }
  if (!any_alpha) return "at least one alpha must be above 0, or nothing regularises the model";
  if (!finite(s.depth_exponent) || s.depth_exponent < 0)
    return "the depth-weighting exponent must be a finite number, 0 or more";
  for (double p : {s.p_s, s.p_x, s.p_y, s.p_z})
    if (!(p >= 0 && p <= 2)) return "every norm p must lie between 0 and 2";
  if (!finite(s.chi2_target) || !(s.chi2_target > 0))
    return "the target chi-square per datum must be a finite number above 0";
  if (s.fixed_beta && (!finite(*s.fixed_beta) || !(*s.fixed_beta > 0)))
    return "a fixed beta must be a finite number above 0";
  if (s.max_iterations < 1) return "the largest number of iterations must be 1 or more";
  if (s.threads < 0 || s.threads > kMaxThreads)
    return "the number of threads must lie from 0 (all cores) to " + std::to_string(kMaxThreads);
  if (s.storage == Storage::wavelet && cell_count > (std::size_t(1) << 32))
    return "compressed sensitivity rows hold at most 4294967296 cells";
  if (!(s.accuracy > 0 && s.accuracy < 1))
    return "the accuracy of compressed sensitivities must lie between 0 and 1 (exclusive)";
  return {};
}

}  // namespace orvanta::inversion
