// A ground surface from whichever file a user brings: a raster GDAL reads (raster_ground.h), a
// UBC-GIF topography file (ubc_topography.h) or a table of points (ground_table.h).
#pragma once

#include <filesystem>
#include <string>

#include "io/ground_table.h"
#include "io/raster_ground.h"

namespace orvanta::io {

enum class GroundFormat { raster, ubc_topography, table };

struct GroundReadOptions {
  // The column names and units of a table; its projection, the stations' Survey::projection,
  // is the frame of every kind of surface.
  GroundTableOptions table;
  PlanarBox area;  // km: the part of a raster that is read, the mesh's extent
};

// A raster when a GDAL raster driver recognises the file (GDAL's XYZ driver aside: a text table
// of points is read as one); otherwise, from the first line that is neither blank nor a comment
// ("!" or "#"), a number alone is the count line of a UBC-GIF topography file and anything else
// a table's header. Throws Failure for a file that holds no such line or is not text.
GroundFormat detect_ground_format(const std::filesystem::path& path);

GroundReading read_ground_file(const std::filesystem::path& path, const GroundReadOptions& options);

}  // namespace orvanta::io
