#include "model/survey.h"

#include <cmath>

namespace orvanta::model {

void assign_uncertainty(Survey& survey, double floor, double fraction) {
  for (auto& s : survey.stations)
    if (s.sigma == 0) s.sigma = floor + fraction * std::abs(s.value);
}

}  // namespace orvanta::model
