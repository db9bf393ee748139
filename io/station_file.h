// Gravity stations from any of the files a user brings: the plain ".xyz" (x y value in km, km,
// mGal), a CSV or whitespace table whose header names its columns, or the UBC-GIF gravity
// observation file. Coordinates may be longitude and latitude, projected here to km.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "model/survey.h"

namespace orvanta::io {

enum class StationFormat { detect, xyz, table, ubc_gravity };
enum class HeightUnits { metres, kilometres };

// Header names the user picks for each role; an empty name means the usual names of that role.
struct ColumnNames {
  std::string x, y, height, value, sigma;
};

struct StationReadOptions {
  StationFormat format = StationFormat::detect;
  ColumnNames columns;
  bool geographic = false;  // x and y are longitude and latitude in degrees
  std::string crs;          // projected CRS for geographic input; empty: transverse Mercator
  HeightUnits height_units = HeightUnits::metres;  // of a table's height column
  double default_height_km = 0;  // above the ground, where the file gives no height
};

// "x=NAME,y=NAME,height=NAME,value=NAME,sigma=NAME", any of them in any order. Throws
// std::invalid_argument naming the part that is wrong.
ColumnNames parse_column_names(std::string_view text);
// "m" or "km"; throws std::invalid_argument otherwise.
HeightUnits parse_height_units(std::string_view text);

// From the first line that is neither blank nor a comment ('#', or '!' as UBC-GIF writes):
// a number alone is the count line of a UBC-GIF file, a line that starts with numbers is the
// first station of an ".xyz" file, and any other line is a table's header.
// Throws Failure when the file cannot be read or holds no such line.
StationFormat detect_station_format(const std::filesystem::path& path);

// Every station with x, y in km, z = -height in km, value and sigma in mGal (sigma 0 where the
// file gives none). Throws Failure naming file and line for anything it cannot use.
model::Survey read_station_file(const std::filesystem::path& path,
                                const StationReadOptions& options = {});

}  // namespace orvanta::io
