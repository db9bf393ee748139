#include "xyz_file.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::gui {
namespace {

bool begins_like_number(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
bool is_comment(std::string_view line) {
  return !line.empty() && (line[0] == '#' || line[0] == '~');
}

std::string at_line(long number) { return "linea " + std::to_string(number) + ": "; }

// The line reader's refusals in the program's Spanish, without the file name.
std::string worded(const io::ReadFailure& failure) {
  const std::string at = at_line(failure.line());
  switch (failure.refusal()) {
    case io::ReadRefusal::folder:
      return "es una carpeta, no un archivo";
    case io::ReadRefusal::line_too_long:
      return at + "tiene mas de " + std::to_string(io::kMaxLineLength) + " caracteres";
    case io::ReadRefusal::file_too_large:
      return (failure.line() == 0 ? "" : at) + "el archivo pasa de " +
             std::to_string(io::kMaxFileSize) + " bytes";
    case io::ReadRefusal::read_error:
    case io::ReadRefusal::cannot_open:
      break;
  }
  return at + "error de lectura";
}

std::string beyond(const char* what, double value, double limit, const char* unit) {
  return std::string(what) + " \"" + io::shortest_text(value) + "\" fuera del limite de ±" +
         std::to_string(static_cast<long long>(limit)) + " " + unit;
}

// Empty when x, y and the value lie within the limits the arithmetic can carry.
std::string beyond_limits(const double* row) {
  for (int c = 0; c < 2; ++c)
    if (std::abs(row[c]) > io::kMaxStationCoordinate)
      return beyond("coordenada", row[c], io::kMaxStationCoordinate, "km");
  if (std::abs(row[2]) > io::kMaxStationValue)
    return beyond("valor", row[2], io::kMaxStationValue, "mGal");
  return {};
}

// The numbers of the data lines, row after row, following the comment and blank rules; the
// first data line's leading numbers (or what is written as one, such as "nan") fix the columns.
struct Rows {
  std::vector<double> values;
  unsigned lines = 0, columns = 0;
  std::string error;
};

// Empty, or what is wrong with the data line.
std::string take_row(std::string_view line, long number, Rows& rows) {
  const auto tokens = io::split_fields(line);
  if (rows.lines++ == 0)
    while (rows.columns < tokens.size() && io::meant_as_number(tokens[rows.columns]))
      ++rows.columns;
  if (tokens.size() < rows.columns)
    return at_line(number) + "tiene " + std::to_string(tokens.size()) +
           " numeros y la primera linea de datos " + std::to_string(rows.columns);
  for (unsigned c = 0; c < rows.columns; ++c) {
    const auto value = io::parse_number(tokens[c]);
    if (!value)
      return at_line(number) + io::quoted_excerpt(tokens[c]) +
             (io::meant_as_number(tokens[c]) ? " no es un numero finito" : " no es un numero");
    rows.values.push_back(*value);
  }
  if (rows.columns >= 3)
    if (auto limit = beyond_limits(&rows.values[rows.values.size() - rows.columns]); !limit.empty())
      return at_line(number) + limit;
  return {};
}

// Reads up to the line that ends the data: an empty line, a line that does not begin, after
// its leading spaces, like a number, or a comment right after a line of spaces.
Rows read_rows(io::LineReader& reader) {
  Rows rows;
  bool after_spaces = false;
  std::string line;
  while (reader.next(line)) {
    if (!after_spaces && is_comment(line)) continue;
    if (line.empty()) break;
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
      after_spaces = true;
      continue;
    }
    if (!begins_like_number(line[start])) break;
    after_spaces = false;
    rows.error = take_row(line, reader.line_number(), rows);
    if (!rows.error.empty()) break;
  }
  return rows;
}

}  // namespace

XyzFile read_xyz_file(const std::string& path) {
  XyzFile file;
  Rows rows;
  try {
    io::LineReader reader(path);
    file.opened = true;
    rows = read_rows(reader);
  } catch (const io::ReadFailure& failure) {
    file.opened = failure.refusal() != io::ReadRefusal::cannot_open;
    file.error = worded(failure);
    return file;
  }
  file.error = rows.error;
  if (!rows.error.empty()) return file;
  file.rows.set(rows.lines, rows.columns);
  for (unsigned r = 0; r < rows.lines; ++r)
    for (unsigned c = 0; c < rows.columns; ++c)
      file.rows[int(r)][c] = rows.values[std::size_t(r) * rows.columns + c];
  return file;
}

}  // namespace orvanta::gui
