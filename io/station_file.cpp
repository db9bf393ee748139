#include "io/station_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/format_text.h"
#include "io/failure.h"
#include "io/geographic_projection.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "io/station_limits.h"
#include "io/ubc_gravity.h"

namespace orvanta::io {
namespace {

// A station as the file gives it, before projection: x, y in km or degrees.
struct Row {
  long line = 0;
  double x = 0, y = 0;
  std::optional<double> height_km;
  double value = 0, sigma = 0;
};

enum Role { kX, kY, kHeight, kValue, kSigma, kRoleCount };

struct RoleNames {
  const char* role;
  std::vector<std::string_view> usual;
  bool required;
};

const std::array<RoleNames, kRoleCount>& roles() {
  static const std::array<RoleNames, kRoleCount> table = {{
      {"x", {"x", "easting", "lon", "longitude"}, true},
      {"y", {"y", "northing", "lat", "latitude"}, true},
      {"height", {"z", "height", "elevation", "elev"}, false},
      {"value", {"gz", "value", "gravity", "bouguer", "grav"}, true},
      {"sigma", {"sigma", "uncertainty", "std", "error"}, false},
  }};
  return table;
}

// The field of ColumnNames that holds each role's name, in Role order.
constexpr std::string ColumnNames::*kNameOf[kRoleCount] = {
    &ColumnNames::x, &ColumnNames::y, &ColumnNames::height, &ColumnNames::value,
    &ColumnNames::sigma};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A header name compared without case, quotes or a unit suffix: "Height (m)" is "height".
std::string comparable(std::string_view name) {
  name = trim_blanks(name);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  name = trim_blanks(name.substr(0, std::min(name.find('('), name.find('['))));
  return lower(name);
}

bool is_comment_or_blank(std::string_view line, std::string_view markers) {
  line = trim_blanks(line);
  return line.empty() || markers.find(line.front()) != std::string_view::npos;
}

struct TableLayout {
  char delimiter = 0;  // 0: blanks and tabs
  std::vector<std::string> header;
  std::array<std::optional<std::size_t>, kRoleCount> column;
};

std::vector<std::string_view> table_fields(std::string_view line, char delimiter) {
  if (delimiter == 0) return split_fields(line);
  auto fields = split_delimited(line, delimiter);
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

template <typename Names>
std::string joined(const Names& names) {
  std::string out;
  for (const auto& name : names) out.append(out.empty() ? "" : ", ").append(name);
  return out;
}

std::optional<std::size_t> find_column(const std::vector<std::string>& header,
                                       std::string_view wanted) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (comparable(header[i]) == wanted) return i;
  return std::nullopt;
}

TableLayout read_header(std::string_view line, const LineReader& reader,
                        const ColumnNames& chosen) {
  TableLayout layout;
  layout.delimiter = line.find(',') != std::string_view::npos ? ',' : 0;
  for (auto field : table_fields(line, layout.delimiter)) layout.header.emplace_back(field);
  for (int r = 0; r < kRoleCount; ++r) {
    const RoleNames& info = roles()[r];
    const std::string& asked = chosen.*kNameOf[r];
    if (!asked.empty()) {
      layout.column[r] = find_column(layout.header, comparable(asked));
      if (!layout.column[r])
        throw Failure(reader.path(), reader.line_number(),
                      "no column named \"" + asked + "\" for " + info.role +
                          "; the header names: " + joined(layout.header));
      continue;
    }
    for (auto usual : info.usual)
      if (!layout.column[r]) layout.column[r] = find_column(layout.header, usual);
    if (!layout.column[r] && info.required)
      throw Failure(reader.path(), reader.line_number(),
                    std::string("no column for ") + info.role + " (usual names: " +
                        joined(info.usual) + "); the header names: " + joined(layout.header) +
                        "; choose one with " + info.role + "=NAME");
  }
  return layout;
}

Row read_table_row(std::string_view line, const LineReader& reader, const TableLayout& layout,
                   const StationReadOptions& options) {
  const auto fields = table_fields(line, layout.delimiter);
  if (fields.size() != layout.header.size())
    throw Failure(reader.path(), reader.line_number(),
                  std::to_string(fields.size()) + " fields where the header names " +
                      std::to_string(layout.header.size()));
  const auto number = [&](Role role) {
    const std::size_t i = *layout.column[role];
    const std::string name = "column \"" + layout.header[i] + "\"";
    if (fields[i].empty()) throw Failure(reader.path(), reader.line_number(), name + " is empty");
    return parse_field(fields[i], reader.path(), reader.line_number(), name);
  };
  Row row;
  row.line = reader.line_number();
  row.x = number(kX);
  row.y = number(kY);
  row.value = number(kValue);
  if (layout.column[kHeight])
    row.height_km = number(kHeight) / (options.height_units == HeightUnits::metres ? 1000.0 : 1.0);
  if (layout.column[kSigma]) {
    row.sigma = number(kSigma);
    if (row.sigma <= 0)
      throw Failure(
          reader.path(), reader.line_number(),
          "the uncertainty " + quoted_excerpt(fields[*layout.column[kSigma]]) + " is not positive");
  }
  return row;
}

std::vector<Row> read_table(const std::filesystem::path& path, const StationReadOptions& options) {
  LineReader reader(path);
  std::optional<TableLayout> layout;
  std::vector<Row> rows;
  for (std::string line; reader.next(line);) {
    if (is_comment_or_blank(line, "#")) continue;
    if (!layout)
      layout = read_header(line, reader, options.columns);
    else
      rows.push_back(read_table_row(line, reader, *layout, options));
  }
  return rows;
}

// Text after the three numbers (a station name) is ignored. A fourth number is refused: it could
// be a height, an uncertainty, or the value of a UBC-GIF file that lost its count line (E N ELEV
// Grav, whose elevation would be read as the value and its metres as km).
std::vector<Row> read_xyz(const std::filesystem::path& path) {
  LineReader reader(path);
  std::vector<Row> rows;
  for (std::string line; reader.next(line);) {
    if (is_comment_or_blank(line, "#")) continue;
    const auto fields = split_fields(line);
    if (fields.size() < 3)
      throw Failure(path, reader.line_number(),
                    std::to_string(fields.size()) + " field" + (fields.size() == 1 ? "" : "s") +
                        " where x y value belong");
    if (fields.size() > 3 && meant_as_number(fields[3])) {
      std::size_t numbers = 3;
      while (numbers < fields.size() && meant_as_number(fields[numbers])) ++numbers;
      throw Failure(path, reader.line_number(),
                    std::to_string(numbers) +
                        " numbers where an .xyz station holds three, x y value (km, km, mGal); "
                        "what the others are cannot be told (a height? an uncertainty? E N ELEV "
                        "Grav of a UBC-GIF observation file without its count line?): name the "
                        "columns in a header line such as \"x y height value\", or give a UBC-GIF "
                        "file its count line");
    }
    Row row;
    row.line = reader.line_number();
    row.x = parse_field(fields[0], path, row.line, "x");
    row.y = parse_field(fields[1], path, row.line, "y");
    row.value = parse_field(fields[2], path, row.line, "the value");
    rows.push_back(row);
  }
  return rows;
}

void check_geographic(const std::filesystem::path& path, const Row& row) {
  if (row.x < -180 || row.x > 360)
    throw Failure(path, row.line,
                  "longitude " + shortest_text(row.x) +
                      " lies outside -180..360 degrees; are x and y already projected?");
  if (row.y < -90 || row.y > 90)
    throw Failure(path, row.line,
                  "latitude " + shortest_text(row.y) +
                      " lies outside -90..90 degrees; are x and y already projected?");
}

GeographicProjection projection_for(const std::filesystem::path& path, const std::vector<Row>& rows,
                                    const StationReadOptions& options) {
  try {
    if (!options.crs.empty()) return GeographicProjection::named(options.crs);
  } catch (const std::invalid_argument& e) {
    throw Failure(path, 0, e.what());
  }
  std::vector<LonLat> points;
  points.reserve(rows.size());
  for (const Row& row : rows) points.push_back({row.x, row.y});
  const LonLat centre = geographic_centre(points);
  // The station stretched most names the survey too wide for one transverse Mercator.
  std::size_t worst = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (transverse_mercator_stretch(centre, points[i]) >
        transverse_mercator_stretch(centre, points[worst]))
      worst = i;
  const double stretch = transverse_mercator_stretch(centre, points[worst]);
  if (stretch > kMaxProjectionStretch)
    throw Failure(
        path, rows[worst].line,
        common::format_text(
            "longitude %g, latitude %g lies %g degrees from the central meridian %g of the "
            "stations (they span %g degrees of longitude): a transverse Mercator about their "
            "centre stretches lengths there by %s, more than the %g %% allowed; name a projected "
            "CRS that suits the whole survey, or invert its parts apart",
            points[worst].longitude, points[worst].latitude,
            std::abs(std::remainder(points[worst].longitude - centre.longitude, 360.0)),
            centre.longitude, longitude_span(points),
            std::isfinite(stretch) ? common::format_text("%.1f %%", 100 * (stretch - 1)).c_str()
                                   : "without bound",
            100 * (kMaxProjectionStretch - 1)));
  return GeographicProjection::transverse_mercator(centre);
}

model::Survey survey_from(const std::filesystem::path& path, const std::vector<Row>& rows,
                          const StationReadOptions& options) {
  if (rows.empty()) throw Failure(path, 0, "holds no station");
  model::Survey survey;
  survey.stations.reserve(rows.size());
  std::optional<GeographicProjection> projection;
  if (options.geographic) {
    for (const Row& row : rows) check_geographic(path, row);
    projection.emplace(projection_for(path, rows, options));
    survey.projection = projection->definition();
  }
  for (const Row& row : rows) {
    model::Station s;
    s.x = row.x;
    s.y = row.y;
    if (projection) {
      try {
        const PlanarPoint p = projection->project({row.x, row.y});
        s.x = p.x;
        s.y = p.y;
      } catch (const std::domain_error& e) {
        throw Failure(path, row.line, e.what());
      }
    }
    s.z = -row.height_km.value_or(options.default_height_km);
    s.value = row.value;
    s.sigma = row.sigma;
    s.line = row.line;
    if (const std::string problem = station_limit_problem(s); !problem.empty())
      throw Failure(path, row.line, problem);
    survey.stations.push_back(s);
  }
  return survey;
}

}  // namespace

ColumnNames parse_column_names(std::string_view text) {
  ColumnNames names;
  if (trim_blanks(text).empty()) return names;
  for (auto part : split_delimited(text, ',')) {
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos)
      throw std::invalid_argument("\"" + std::string(part) +
                                  "\" is not ROLE=NAME (roles: x, y, height, value, sigma)");
    const std::string role = lower(trim_blanks(part.substr(0, equals)));
    const std::string_view name = trim_blanks(part.substr(equals + 1));
    const auto found = std::find_if(roles().begin(), roles().end(),
                                    [&](const RoleNames& r) { return role == r.role; });
    if (found == roles().end())
      throw std::invalid_argument("\"" + std::string(part) +
                                  "\" names no role (roles: x, y, height, value, sigma)");
    if (name.empty()) throw std::invalid_argument("\"" + std::string(part) + "\" names no column");
    std::string& slot = names.*kNameOf[found - roles().begin()];
    if (!slot.empty()) throw std::invalid_argument(role + " is given twice");
    slot = std::string(name);
  }
  return names;
}

HeightUnits parse_height_units(std::string_view text) {
  const std::string unit = lower(trim_blanks(text));
  if (unit == "m") return HeightUnits::metres;
  if (unit == "km") return HeightUnits::kilometres;
  throw std::invalid_argument("height units \"" + std::string(text) + "\": m or km");
}

StationFormat detect_station_format(const std::filesystem::path& path) {
  LineReader reader(path);
  for (std::string line; reader.next(line);) {
    if (is_comment_or_blank(line, "#!")) continue;
    const auto fields = split_fields(std::string_view(line).substr(0, line.find('!')));
    const auto leading =
        fields.begin() + static_cast<long>(std::min<std::size_t>(fields.size(), 3));
    if (!std::all_of(fields.begin(), leading, meant_as_number)) return StationFormat::table;
    return fields.size() == 1 ? StationFormat::ubc_gravity : StationFormat::xyz;
  }
  throw Failure(path, 0, "holds no station");
}

model::Survey read_station_file(const std::filesystem::path& path,
                                const StationReadOptions& options) {
  const StationFormat format =
      options.format == StationFormat::detect ? detect_station_format(path) : options.format;
  switch (format) {
    case StationFormat::ubc_gravity:
      if (options.geographic)
        throw Failure(path, 0,
                      "a UBC-GIF file holds eastings and northings in metres, "
                      "not longitude and latitude");
      return read_ubc_gravity(path);
    case StationFormat::table:
      return survey_from(path, read_table(path, options), options);
    case StationFormat::xyz:
    case StationFormat::detect:
      break;
  }
  return survey_from(path, read_xyz(path), options);
}

}  // namespace orvanta::io
