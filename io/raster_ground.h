// The ground from a raster that GDAL reads (GeoTIFF, ESRI ASCII grid, and GDAL's other raster
// formats): band 1 as elevation, bilinear between the pixel centres, no-data pixels (GDAL's
// mask: the no-data value, an alpha band, NaN) as holes.
//
// The raster's CRS is honoured: with stations projected from longitude and latitude
// (Survey::projection), every point of the mesh's frame is taken into the raster's CRS by PROJ
// (through GDAL) and the raster is read there, so that nothing is resampled twice; a raster in
// longitude and latitude then works as well as a projected one. With stations in plain km (no
// CRS), the raster's coordinates are taken in the stations' frame, its linear unit converted to
// km (metres when it has no CRS at all), and a note says so; a raster in longitude and latitude
// cannot be used with such stations. Elevations are in the band's unit (m, ft or km; metres
// when it states none, with a note), after the band's scale and offset.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/ground_surface.h"

namespace orvanta::io {

// A rectangle of the mesh's frame, km.
struct PlanarBox {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct GroundReading {
  model::GroundSurface surface;
  std::vector<std::string> notes;  // what the reader assumed, for the user to see
};

// The most raster nodes read at once: 256 MiB of elevations, a 4,096 x 8,192 window, far more
// than any mesh's columns need.
inline constexpr std::size_t kMaxRasterNodes = std::size_t(1) << 25;

// The part of the raster under `area` (with a pixel to spare on each side), in the frame of
// stations whose Survey::projection is `projection`. Throws Failure naming the file for a file
// GDAL cannot read as a raster, a raster without georeferencing, a CRS that GDAL and PROJ do
// not know or cannot relate to the stations', a raster that covers none of the area or holds no
// value there, a window beyond kMaxRasterNodes, an unknown elevation unit.
GroundReading read_raster_ground(const std::filesystem::path& path, const std::string& projection,
                                 const PlanarBox& area);

}  // namespace orvanta::io
