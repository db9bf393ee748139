// The run's report page (report.html): its figures from the plan and the result, and its table
// from the options as the user gave them.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "inversion/regularised_inversion.h"
#include "invert/invert_options.h"
#include "invert/run_outputs.h"
#include "invert/run_plan.h"

namespace orvanta::invert {

// The page, or nothing when --report off or when it cannot be drawn; a page that cannot be drawn
// is said on `err` and costs the run none of its other files.
std::optional<std::string> run_report(const InvertOptions& options, const RunPlan& plan,
                                      const inversion::InversionResult& result,
                                      const RunTimes& times, std::ostream& err);

}  // namespace orvanta::invert
