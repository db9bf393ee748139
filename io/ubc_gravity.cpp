#include "io/ubc_gravity.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/format_text.h"
#include "common/pending_file.h"
#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/station_limits.h"

namespace orvanta::io {
namespace {

constexpr double kMetresPerKm = 1000.0;

// The fields of a line before its "!" comment; the documented example has one after the count.
std::vector<std::string_view> fields_before_comment(std::string_view line) {
  return split_fields(line.substr(0, line.find('!')));
}

// Far beyond any survey, and exactly representable in a double and a long.
constexpr double kMostStations = 1e12;
constexpr std::size_t kReservedStations = 1 << 16;

long read_count(std::string_view token, const LineReader& reader) {
  const double count = parse_field(token, reader.path(), reader.line_number(), "the count line");
  // Checked before the conversion, which is undefined beyond the range of long.
  if (count < 0 || count > kMostStations || count != std::floor(count))
    throw Failure(
        reader.path(), reader.line_number(),
        "the count line holds " + quoted_excerpt(token) + " where the number of stations belongs");
  if (count == 0) throw Failure(reader.path(), reader.line_number(), "holds no station");
  return static_cast<long>(count);
}

model::Station read_station(const std::vector<std::string_view>& fields, const LineReader& reader) {
  const auto field = [&](std::size_t i, const char* name) {
    return parse_field(fields[i], reader.path(), reader.line_number(), name);
  };
  model::Station s;
  s.x = field(0, "E") / kMetresPerKm;
  s.y = field(1, "N") / kMetresPerKm;
  s.z = -field(2, "ELEV") / kMetresPerKm;
  s.value = field(3, "Grav");
  if (fields.size() == 5) {
    s.sigma = field(4, "Err");
    if (s.sigma <= 0)
      throw Failure(reader.path(), reader.line_number(),
                    "Err holds " + quoted_excerpt(fields[4]) + ": an uncertainty must be positive");
  }
  s.line = reader.line_number();
  if (const std::string problem = station_limit_problem(s); !problem.empty())
    throw Failure(reader.path(), reader.line_number(), problem);
  return s;
}

}  // namespace

model::Survey read_ubc_gravity(const std::filesystem::path& path) {
  LineReader reader(path);
  model::Survey survey;
  long expected = -1;
  std::size_t columns = 0;
  for (std::string line; reader.next(line);) {
    const auto fields = fields_before_comment(line);
    if (fields.empty()) continue;
    if (expected < 0) {
      if (fields.size() != 1)
        throw Failure(
            path, reader.line_number(),
            "the first line must hold the number of stations alone, not " + quoted_excerpt(line));
      expected = read_count(fields[0], reader);
      // The count is only a claim until the lines are read: reserve no more than a file of
      // ordinary size holds.
      survey.stations.reserve(std::min(static_cast<std::size_t>(expected), kReservedStations));
      continue;
    }
    if (static_cast<long>(survey.stations.size()) == expected)
      throw Failure(path, reader.line_number(),
                    "more stations than the " + std::to_string(expected) + " of the count line");
    if (fields.size() == 3)
      throw Failure(path, reader.line_number(),
                    "holds a position without a gravity value (a survey file); "
                    "E N ELEV Grav [Err] belong here");
    if (fields.size() != 4 && fields.size() != 5)
      throw Failure(path, reader.line_number(),
                    std::to_string(fields.size()) + " fields where E N ELEV Grav [Err] belong");
    if (columns != 0 && fields.size() != columns)
      throw Failure(path, reader.line_number(),
                    std::to_string(fields.size()) + " fields where the stations above have " +
                        std::to_string(columns));
    columns = fields.size();
    survey.stations.push_back(read_station(fields, reader));
  }
  if (expected < 0) throw Failure(path, 0, "holds no station");
  if (static_cast<long>(survey.stations.size()) < expected)
    throw Failure(path, 0,
                  "ends after " + std::to_string(survey.stations.size()) + " of the " +
                      std::to_string(expected) + " stations of its count line");
  return survey;
}

void write_ubc_gravity(const std::filesystem::path& path, const model::Survey& survey,
                       std::span<const double> values) {
  if (!values.empty() && values.size() != survey.stations.size())
    throw std::invalid_argument("write_ubc_gravity: one value per station is needed");
  bool with_uncertainty = true;
  for (const auto& s : survey.stations) with_uncertainty = with_uncertainty && s.sigma > 0;

  common::PendingFile file(path);
  auto& out = file.stream();
  out << survey.stations.size()
      << (with_uncertainty ? "  ! E N ELEV in m (elevation up), Grav and Err in mGal"
                           : "  ! E N ELEV in m (elevation up), Grav in mGal")
      << " (positive down: excess mass below is positive)\n";
  for (std::size_t i = 0; i < survey.stations.size(); ++i) {
    const auto& s = survey.stations[i];
    const double elevation = (0.0 - s.z) * kMetresPerKm;  // 0 - z, so that z = 0 is not "-0"
    out << common::format_text("%14.4f %14.4f %10.4f ", s.x * kMetresPerKm, s.y * kMetresPerKm,
                               elevation)
        << ' ' << shortest_text(values.empty() ? s.value : values[i]);
    if (with_uncertainty) out << "  " << shortest_text(s.sigma);
    out << '\n';
  }
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

}  // namespace orvanta::io
