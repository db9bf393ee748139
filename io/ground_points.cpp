#include "io/ground_points.h"

#include <cmath>

#include "common/format_text.h"
#include "io/failure.h"
#include "io/number.h"

namespace orvanta::io {

void check_ground_point(const std::filesystem::path& path, long line,
                        const model::GroundPoint& point) {
  const std::pair<const char*, double> values[] = {
      {"x", point.x}, {"y", point.y}, {"the elevation", point.elevation}};
  for (const auto& [name, value] : values)
    if (std::abs(value) > kMaxStationCoordinate)
      throw Failure(path, line,
                    common::format_text("%s, %g km, lies beyond the limit of %g km", name, value,
                                        kMaxStationCoordinate));
}

model::GroundSurface triangulate_points(const std::filesystem::path& path,
                                        std::vector<model::GroundPoint> points,
                                        const std::vector<long>& lines, std::string source) {
  try {
    return model::GroundSurface::triangulated(std::move(points), std::move(source));
  } catch (const model::GroundPointsError& e) {
    if (e.second != model::GroundPointsError::kNone)
      throw Failure(path, lines.at(e.second),
                    common::format_text("gives the position of line %ld another elevation: one "
                                        "place cannot have two",
                                        lines.at(e.first)));
    if (e.first != model::GroundPointsError::kNone)
      throw Failure(path, lines.at(e.first), e.what());
    throw Failure(path, 0, e.what());
  }
}

std::vector<double> ground_under(const model::GroundSurface& surface,
                                 const std::filesystem::path& surface_path,
                                 std::span<const model::Station> stations) {
  std::vector<double> elevation;
  elevation.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const model::Station& s = stations[i];
    const model::GroundSample sample = surface.at(s.x, s.y);
    if (sample.cover == model::GroundCover::known) {
      elevation.push_back(sample.elevation);
      continue;
    }
    throw Failure(
        surface_path, 0,
        common::format_text(
            "has no ground under station %zu at x %g, y %g km: %s", i + 1, s.x, s.y,
            sample.cover == model::GroundCover::hole
                ? "the raster holds no value (no data) next to it"
                : "the station lies beyond its data; the surface must cover every station"));
  }
  return elevation;
}

}  // namespace orvanta::io
