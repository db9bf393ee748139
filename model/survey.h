// Gravity stations as the inversion sees them, whatever file they came from.
//
// Frame and units: x, y in km in the mesh's frame; z depth growing downward in km, so a station
// at height h above the ground has z = -h; value and sigma in mGal, gz positive downward (a
// positive density below a station gives a positive value).
#pragma once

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

}  // namespace orvanta::model
