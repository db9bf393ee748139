// The regularised inversion (inversion/regularised_inversion.h) on the desktop program's
// stations: x, y and value of each row of d, all at depth zs (minus the sensor height), with
// the dialog's uncertainties, settings and mesh.
#pragma once

#include <string>

#include "contour/tmatrix.h"
#include "gui/regularised_form.h"
#include "inversion/regularised_inversion.h"
#include "model/survey.h"

namespace orvanta::gui {

struct RegularisedOutcome {
  std::string refusal;     // a log line in the program's Spanish; when set, nothing else is
  bool cancelled = false;  // the observer stopped the run; the result is not to be shown
  model::Survey survey;    // the stations as fitted, with their uncertainties
  inversion::InversionResult result;
};

// Why the run stopped, as the log says it.
const char* stop_rule_text(inversion::StopRule rule);

// A run that fails (memory, settings the library refuses, a result that is not finite) comes
// back as a refusal; the library's own message is kept after the program's words.
RegularisedOutcome run_regularised(const TMatrix<double>& d, double zs,
                                   const RegularisedChoice& choice,
                                   const inversion::Observer& observer,
                                   const inversion::BuildProgress& progress);

}  // namespace orvanta::gui
