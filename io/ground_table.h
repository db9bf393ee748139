// A table of ground points, x y elevation, whose first line names its columns, in the frame of
// the stations: x, y in km, or longitude and latitude in degrees projected exactly as the
// stations were (Survey::projection). Lines starting with "#" are comments.
#pragma once

#include <filesystem>
#include <string>

#include "model/ground_surface.h"

namespace orvanta::io {

struct GroundTableOptions {
  // Header names of the columns; empty: the usual names (x: x, easting, lon, longitude;
  // y: y, northing, lat, latitude; elevation: elevation, elev, z, altitude).
  std::string x, y, elevation;
  double elevation_km_per_unit = 0.001;  // the elevation column in metres unless told otherwise
  // The stations' Survey::projection: empty when x and y are km, otherwise the projection that
  // took the stations' longitude and latitude to km, which takes the table's too.
  std::string projection;
};

// The surface through the table's points. Throws Failure naming file and line for a missing
// column, a row that is not numbers, longitude or latitude out of range, points that span no
// surface or one position given two elevations (naming both lines).
model::GroundSurface read_ground_table(const std::filesystem::path& path,
                                       const GroundTableOptions& options = {});

}  // namespace orvanta::io
