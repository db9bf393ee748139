#include "io/ubc_mesh.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/pending_file.h"
#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::io {
namespace {

constexpr double kMetresPerKm = 1000;
// model::kMaxCellsPerAxis also keeps the widths of one axis, "n*w" expanded, to a few megabytes.
constexpr double kMaxCellsPerAxis = double(model::kMaxCellsPerAxis);

struct Axis {
  const char* name;
  const char* count_name;
};
constexpr Axis kAxes[] = {{"easting", "NE"}, {"northing", "NN"}, {"vertical", "NZ"}};

// The next line that holds a field; false at the end of the file.
bool next_content(LineReader& reader, std::string& line) {
  while (reader.next(line))
    if (!split_fields(line).empty()) return true;
  return false;
}

double number_at(const LineReader& reader, std::string_view token, const std::string& what) {
  const auto value = parse_number(token);
  if (!value)
    throw Failure(reader.path(), reader.line_number(),
                  what + " " + quoted_excerpt(token) + " is not a number");
  return *value;
}

// A cell count: NE, NN, NZ, or the n of "n*w".
std::size_t whole_count(const LineReader& reader, std::string_view token, const std::string& what) {
  const double value = number_at(reader, token, what);
  if (value < 1 || value > kMaxCellsPerAxis || value != std::floor(value))
    throw Failure(reader.path(), reader.line_number(),
                  what + " " + quoted_excerpt(token) + " is not a whole number from 1 to " +
                      shortest_text(kMaxCellsPerAxis));
  return static_cast<std::size_t>(value);
}

// The widths of one axis in km, from a line of metres with "n*w" repeats expanded.
std::vector<double> axis_widths(const LineReader& reader, std::string_view line, std::size_t count,
                                const Axis& axis) {
  const std::string name = axis.name;
  std::vector<double> widths;
  for (std::string_view token : split_fields(line)) {
    std::size_t repeat = 1;
    std::string_view width_text = token;
    if (const auto star = token.find('*'); star != std::string_view::npos) {
      repeat = whole_count(reader, token.substr(0, star), "the repeat count of " + name + " width");
      width_text = token.substr(star + 1);
    }
    const double width = number_at(reader, width_text, "the " + name + " width");
    if (!(width > 0))
      throw Failure(reader.path(), reader.line_number(),
                    "the " + name + " width " + quoted_excerpt(token) + " is not positive");
    if (repeat > count - widths.size())
      throw Failure(
          reader.path(), reader.line_number(),
          "more " + name + " widths than " + axis.count_name + " = " + std::to_string(count));
    widths.insert(widths.end(), repeat, width / kMetresPerKm);
  }
  if (widths.size() != count)
    throw Failure(reader.path(), reader.line_number(),
                  std::to_string(widths.size()) + " " + name + " widths where " + axis.count_name +
                      " is " + std::to_string(count));
  return widths;
}

std::string widths_line(const std::vector<double>& widths) {
  std::string line;
  for (double w : widths) {
    if (!line.empty()) line.push_back(' ');
    line.append(shortest_text(w * kMetresPerKm));
  }
  return line + '\n';
}

}  // namespace

model::TensorMesh read_ubc_mesh(const std::filesystem::path& path) {
  LineReader reader(path);
  std::string line;
  const auto require_line = [&](const std::string& what) {
    if (!next_content(reader, line)) throw Failure(path, 0, "the file ends before " + what);
  };

  require_line("the cell counts NE NN NZ");
  auto fields = split_fields(line);
  if (fields.size() != 3)
    throw Failure(path, reader.line_number(),
                  "the first line needs the three cell counts NE NN NZ, not " +
                      std::to_string(fields.size()) + " fields");
  std::size_t counts[3];
  for (int a = 0; a < 3; ++a) counts[a] = whole_count(reader, fields[a], kAxes[a].count_name);

  require_line("the origin E0 N0 Z0");
  fields = split_fields(line);
  if (fields.size() != 3)
    throw Failure(path, reader.line_number(),
                  "the second line needs the top south-west corner E0 N0 Z0 in metres, not " +
                      std::to_string(fields.size()) + " fields");
  model::TensorMesh mesh;
  mesh.x0 = number_at(reader, fields[0], "E0") / kMetresPerKm;
  mesh.y0 = number_at(reader, fields[1], "N0") / kMetresPerKm;
  // Z0 is the elevation of the top; our z0 is its depth.
  mesh.z0 = -number_at(reader, fields[2], "Z0") / kMetresPerKm;

  std::vector<double>* widths[3] = {&mesh.dx, &mesh.dy, &mesh.dz};
  for (int a = 0; a < 3; ++a) {
    require_line(std::string("the ") + kAxes[a].name + " widths");
    *widths[a] = axis_widths(reader, line, counts[a], kAxes[a]);
  }
  if (next_content(reader, line))
    throw Failure(path, reader.line_number(),
                  "unexpected " + quoted_excerpt(line) + " after the vertical widths");
  if (const std::string problem = model::mesh_problem(mesh); !problem.empty())
    throw Failure(path, 0, problem);
  return mesh;
}

void write_ubc_mesh(const std::filesystem::path& path, const model::TensorMesh& mesh) {
  if (const std::string problem = model::mesh_problem(mesh); !problem.empty())
    throw Failure(path, 0, "not written: " + problem);
  common::PendingFile file(path);
  auto& out = file.stream();
  out << mesh.nx() << ' ' << mesh.ny() << ' ' << mesh.nz() << '\n';
  // + 0.0 writes a top at depth 0 as elevation "0", not "-0".
  out << shortest_text(mesh.x0 * kMetresPerKm) << ' ' << shortest_text(mesh.y0 * kMetresPerKm)
      << ' ' << shortest_text(-mesh.z0 * kMetresPerKm + 0.0) << '\n';
  out << widths_line(mesh.dx) << widths_line(mesh.dy) << widths_line(mesh.dz);
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

}  // namespace orvanta::io
