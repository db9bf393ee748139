#include "io/ground_table.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "io/failure.h"
#include "io/geographic_projection.h"
#include "io/ground_points.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/table_header.h"

namespace orvanta::io {
namespace {

enum Role : std::size_t { kX, kY, kElevation };

std::optional<GeographicProjection> projection_of(const std::filesystem::path& path,
                                                  const std::string& projection) {
  if (projection.empty()) return std::nullopt;
  try {
    return GeographicProjection::named(projection);
  } catch (const std::invalid_argument& e) {
    throw Failure(path, 0, std::string("the stations' projection: ") + e.what());
  }
}

model::GroundPoint projected(const GeographicProjection& projection, model::GroundPoint p,
                             const LineReader& reader) {
  if (!(p.x >= -180 && p.x <= 360 && p.y >= -90 && p.y <= 90))
    throw Failure(reader.path(), reader.line_number(),
                  "longitude " + shortest_text(p.x) + ", latitude " + shortest_text(p.y) +
                      " lie outside -180..360 and -90..90 degrees, and the stations were given "
                      "in longitude and latitude: the table must be too");
  try {
    const PlanarPoint q = projection.project({p.x, p.y});
    return {q.x, q.y, p.elevation};
  } catch (const std::domain_error& e) {
    throw Failure(reader.path(), reader.line_number(), e.what());
  }
}

}  // namespace

model::GroundSurface read_ground_table(const std::filesystem::path& path,
                                       const GroundTableOptions& options) {
  const ColumnRole roles[] = {
      {"x", {"x", "easting", "lon", "longitude"}, options.x},
      {"y", {"y", "northing", "lat", "latitude"}, options.y},
      {"elevation", {"elevation", "elev", "z", "altitude"}, options.elevation},
  };
  const auto projection = projection_of(path, options.projection);
  LineReader reader(path);
  std::optional<TableHeader> header;
  std::vector<model::GroundPoint> points;
  std::vector<long> lines;
  for (std::string line; reader.next(line);) {
    const std::string_view text = trim_blanks(line);
    if (text.empty() || text.front() == '#') continue;
    if (!header) {
      header.emplace(text, reader, roles);
      continue;
    }
    const auto fields = header->fields(text, reader);
    model::GroundPoint p{
        header->number(fields, kX, reader), header->number(fields, kY, reader),
        header->number(fields, kElevation, reader) * options.elevation_km_per_unit};
    points.push_back(projection ? projected(*projection, p, reader) : p);
    check_ground_point(path, reader.line_number(), points.back());
    lines.push_back(reader.line_number());
  }
  if (points.empty()) throw Failure(path, 0, "holds no point");
  const std::string source = "table of points " + path.filename().string() + " (" +
                             std::to_string(points.size()) + " points, triangulated)";
  return triangulate_points(path, std::move(points), lines, source);
}

}  // namespace orvanta::io
