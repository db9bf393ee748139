// The histogram of normalised residuals drawn with the unit normal it should follow.
#pragma once

#include "report/canvas.h"
#include "report/residual_histogram.h"

namespace orvanta::report {

Figure histogram_figure(const Histogram& histogram);

}  // namespace orvanta::report
