#include "inversion/iteration.h"

namespace orvanta::inversion {

std::string_view describe(StopRule rule) {
  switch (rule) {
    case StopRule::iteration_limit:
      return "iteration limit reached";
    case StopRule::target_misfit:
      return "target misfit reached";
    case StopRule::exact_fit:
      return "exact fit";
    case StopRule::error_rose:
      return "error stopped falling";
    case StopRule::cancelled:
      return "cancelled";
    case StopRule::converged:
      return "converged at the fixed beta";
    case StopRule::stalled:
      return "misfit stalled above the target";
  }
  return "unknown";
}

}  // namespace orvanta::inversion
