// The limits that every station orvanta_invert reads is held to, whatever its file (number.h):
// x, y and the height within kMaxStationCoordinate km, the value within kMaxStationValue mGal,
// and an uncertainty from kMinStationUncertainty to kMaxStationValue mGal.
#pragma once

#include <string>

#include "model/survey.h"

namespace orvanta::io {

// What lies beyond the limits, with its figure and the limit; empty when nothing does. A sigma
// of 0 is one not yet assigned and passes.
std::string station_limit_problem(const model::Station& station);

// What is wrong with one uncertainty in mGal, or an empty string.
std::string uncertainty_problem(double sigma);

}  // namespace orvanta::io
