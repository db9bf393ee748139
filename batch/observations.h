// Gravity stations read from a ".xyz" file in free form: every station takes the next three
// numbers (x, y, observed value), separated by blanks, tabs, commas or line ends; after the
// third number the rest of its line is skipped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::batch {

struct Observation {
  double x = 0, y = 0, value = 0;  // km, km, mGal
};

struct ObservationFile {
  std::vector<Observation> stations;
  std::string error;  // empty when the whole file was read
};

// Reads every complete station; a file that ends inside a station's three numbers ends the
// reading without counting it. Errors name the file and, for bad text, the line.
ObservationFile read_observations(const std::filesystem::path& path);

}  // namespace orvanta::batch
