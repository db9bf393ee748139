// How the inversion got where it ended: chi^2/N with its target, phi_m and beta on decades, and
// the cells held at a bound, per iteration, in four panels over one iteration axis.
#pragma once

#include <span>

#include "inversion/iteration.h"
#include "report/canvas.h"

namespace orvanta::report {

Figure convergence_figure(std::span<const inversion::IterationReport> history, double chi2_target);

}  // namespace orvanta::report
