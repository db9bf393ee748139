// A run's plan as bytes, so that process 0, which read the files, can hand it to the others.
#pragma once

#include <string>

#include "invert/run_plan.h"

namespace orvanta::invert {

std::string pack_plan(const RunPlan& plan);
// Throws std::runtime_error when the bytes are not a whole plan.
RunPlan unpack_plan(const std::string& bytes);

}  // namespace orvanta::invert
