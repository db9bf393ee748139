// The UBC-GIF topography file of GRAV3D (and of the other UBC-GIF codes), as its authors
// document it (GRAV3D manual, "Topography file",
// https://grav3d.readthedocs.io/en/latest/content/files/topo.html):
//
//   ! comment lines start with "!"
//   npt                   the number of points
//   E  N  ELEV            one line per point, in any order
//
// E and N in metres in the frame of the mesh, ELEV in metres, positive up. The points need not
// lie on a grid: the codes triangulate them and interpolate linearly, as
// model::GroundSurface::triangulated does. Lengths: our km are their metres / 1000; ground of
// elevation ELEV lies at our z = -ELEV / 1000.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "model/ground_surface.h"

namespace orvanta::io {

// The points of the file, in km. Throws Failure naming file and line for a count line that is
// not a whole number of points, a line that is not three numbers, more or fewer points than
// counted.
std::vector<model::GroundPoint> read_ubc_topography_points(const std::filesystem::path& path);

// The surface through the file's points. Throws Failure as above, and for points that span no
// surface (all on one line) or give one position two elevations (naming both lines).
model::GroundSurface read_ubc_topography(const std::filesystem::path& path);

// Writes the points (km) in the documented layout, in metres, every number as the shortest
// text that reads back to the same double. Written to a temporary file renamed into place;
// throws Failure when the file cannot be written.
void write_ubc_topography(const std::filesystem::path& path,
                          std::span<const model::GroundPoint> points);

}  // namespace orvanta::io
