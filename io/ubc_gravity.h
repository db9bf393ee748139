// The UBC-GIF gravity observation file of GRAV3D (and of SimPEG's UBC readers), as its authors
// document it (GRAV3D manual, "Observations/Survey File",
// https://grav3d.readthedocs.io/en/latest/content/files/obs.html):
//
//   ! comment lines start with "!"
//   ndat                           the number of stations
//   E  N  ELEV  Grav  [Err]        one line per station
//
// E, N and ELEV in metres, elevation positive up; Grav the anomaly in mGal; Err its standard
// deviation, positive. The predicted-data file has the same layout without Err. Their gz is
// the vertical attraction with the z axis pointing down (GRAV3D manual, "Background theory",
// eq. gzfield), so excess mass below a station is positive there as here: values pass
// unchanged. Lengths: our km are their metres / 1000, and our z = -ELEV / 1000.
#pragma once

#include <filesystem>
#include <span>

#include "model/survey.h"

namespace orvanta::io {

// Reads an observation or predicted-data file; stations of a predicted-data file get sigma 0
// (assigned later). Throws Failure naming file and line.
model::Survey read_ubc_gravity(const std::filesystem::path& path);

// Writes `values` (the observed values when empty) as Grav, with each station's sigma as Err
// when every station has one, otherwise in the predicted-data layout. Written to a temporary
// file renamed into place; throws Failure when the file cannot be written.
void write_ubc_gravity(const std::filesystem::path& path, const model::Survey& survey,
                       std::span<const double> values = {});

}  // namespace orvanta::io
