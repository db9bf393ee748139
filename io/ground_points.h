// Between ground surfaces and the files around them: a surface triangulated from points read
// from a file, with the lines they came from named in its failures, and the ground under the
// stations, with the surface's file named where it does not reach one.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/ground_surface.h"
#include "model/survey.h"

namespace orvanta::io {

// Throws Failure at `path`:`line` for a point whose x, y or elevation lies beyond
// kMaxStationCoordinate (km): the ground of a survey lies where its stations may.
void check_ground_point(const std::filesystem::path& path, long line,
                        const model::GroundPoint& point);

// model::GroundSurface::triangulated, `lines[i]` the line of `path` that point i came from.
// Throws Failure at `path` naming the lines of two points at one position with different
// elevations, or saying that the points span no surface.
model::GroundSurface triangulate_points(const std::filesystem::path& path,
                                        std::vector<model::GroundPoint> points,
                                        const std::vector<long>& lines, std::string source);

// The ground elevation (km) under each station. Throws Failure at `surface_path` naming the
// first station (by its number from 1 and its x, y) over which the surface is not known: beyond
// its data, or over a hole of a raster without values.
std::vector<double> ground_under(const model::GroundSurface& surface,
                                 const std::filesystem::path& surface_path,
                                 std::span<const model::Station> stations);

}  // namespace orvanta::io
