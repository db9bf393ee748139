// Gravity stations as the inversion sees them, whatever file they came from.
//
// Frame and units: x, y in km in the mesh's frame; z depth growing downward in km, so a station
// at height h above the ground has z = -h; value and sigma in mGal, gz positive downward (a
// positive density below a station gives a positive value).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::model {

struct Station {
  double x = 0, y = 0, z = 0;
  double value = 0;  // observed gravity
  double sigma = 0;  // its standard uncertainty; 0 until one is assigned
  long line = 0;     // of the file it was read from, for messages; 0 when it came from none
};

struct Survey {
  std::vector<Station> stations;
  // How x and y were made from the file's coordinates: empty when the file held km already,
  // otherwise the PROJ definition of the projection from longitude and latitude.
  std::string projection;
};

// Gives every station without its own uncertainty floor + fraction * |value| (mGal).
void assign_uncertainty(Survey& survey, double floor, double fraction);

// The box that most stations lie in: x and y from the (k+1)-th smallest to the (k+1)-th largest,
// k a tenth of the stations and at least one, so that a few strays do not widen it.
struct SurveyCore {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double wider_side() const;
};

// Stations, in file order, that lie beyond the core box by more than kStrayDistance times its
// wider side: most likely a mistyped coordinate (an extra digit, metres taken as km), and each
// widens a mesh built over the stations at least fivefold along that axis. None for fewer than
// four stations, or when most share one position. `core` receives the box when not null.
inline constexpr double kStrayDistance = 4;
std::vector<std::size_t> stray_stations(const Survey& survey, SurveyCore* core = nullptr);

}  // namespace orvanta::model
