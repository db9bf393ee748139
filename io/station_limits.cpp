#include "io/station_limits.h"

#include <cmath>

#include "common/format_text.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

std::string beyond(const char* what, double value, double limit, const char* unit) {
  return common::format_text("%s %s %s lies beyond the limit of ±%.0f %s", what,
                             shortest_text(value).c_str(), unit, limit, unit);
}

}  // namespace

std::string uncertainty_problem(double sigma) {
  if (!(sigma > 0)) return "the uncertainty " + shortest_text(sigma) + " mGal is not positive";
  if (sigma < kMinStationUncertainty)
    return "the uncertainty " + shortest_text(sigma) + " mGal is finer than the finest allowed, " +
           shortest_text(kMinStationUncertainty) + " mGal";
  if (sigma > kMaxStationValue)
    return "the uncertainty " + shortest_text(sigma) +
           " mGal is coarser than the coarsest allowed, " + shortest_text(kMaxStationValue) +
           " mGal";
  return {};
}

std::string station_limit_problem(const model::Station& s) {
  if (std::abs(s.x) > kMaxStationCoordinate) return beyond("x", s.x, kMaxStationCoordinate, "km");
  if (std::abs(s.y) > kMaxStationCoordinate) return beyond("y", s.y, kMaxStationCoordinate, "km");
  if (std::abs(s.z) > kMaxStationCoordinate)
    return beyond("the height", 0.0 - s.z, kMaxStationCoordinate, "km");
  if (std::abs(s.value) > kMaxStationValue)
    return beyond("the value", s.value, kMaxStationValue, "mGal");
  if (s.sigma != 0) return uncertainty_problem(s.sigma);
  return {};
}

}  // namespace orvanta::io
