#include "io/ubc_topography.h"

#include "common/pending_file.h"
#include "io/counted_lines.h"
#include "io/failure.h"
#include "io/ground_points.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

constexpr double kMetresPerKm = 1000.0;

struct FilePoints {
  std::vector<model::GroundPoint> points;
  std::vector<long> lines;
};

FilePoints read_points(const std::filesystem::path& path) {
  CountedLines list(path, "points");
  FilePoints out;
  for (std::vector<std::string_view> fields; list.next(fields);) {
    const long line = list.reader().line_number();
    if (fields.size() != 3)
      throw Failure(path, line, std::to_string(fields.size()) + " fields where E N ELEV belong");
    out.points.push_back({parse_field(fields[0], path, line, "E") / kMetresPerKm,
                          parse_field(fields[1], path, line, "N") / kMetresPerKm,
                          parse_field(fields[2], path, line, "ELEV") / kMetresPerKm});
    check_ground_point(path, line, out.points.back());
    out.lines.push_back(line);
  }
  return out;
}

}  // namespace

std::vector<model::GroundPoint> read_ubc_topography_points(const std::filesystem::path& path) {
  return read_points(path).points;
}

model::GroundSurface read_ubc_topography(const std::filesystem::path& path) {
  FilePoints file = read_points(path);
  const std::string source = "UBC-GIF topography " + path.filename().string() + " (" +
                             std::to_string(file.points.size()) + " points, triangulated)";
  return triangulate_points(path, std::move(file.points), file.lines, source);
}

void write_ubc_topography(const std::filesystem::path& path,
                          std::span<const model::GroundPoint> points) {
  common::PendingFile file(path);
  auto& out = file.stream();
  out << "! E N ELEV in metres, elevation positive up\n" << points.size() << '\n';
  for (const model::GroundPoint& p : points)
    out << shortest_text(p.x * kMetresPerKm) << ' ' << shortest_text(p.y * kMetresPerKm) << ' '
        << shortest_text(p.elevation * kMetresPerKm) << '\n';
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

}  // namespace orvanta::io
