#include "xyz_file.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/number.h"

namespace orvanta::gui {
namespace {

bool begins_like_number(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
bool is_comment(std::string_view line) {
  return !line.empty() && (line[0] == '#' || line[0] == '~');
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> t;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos == line.size()) return t;
    std::size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) ++end;
    t.push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

// The data lines and their numbers in the file (from 1), following the comment and blank rules.
struct DataLine {
  std::string_view text;
  std::size_t number;
};

std::vector<DataLine> data_lines(const std::vector<std::string_view>& lines) {
  std::vector<DataLine> data;
  std::size_t i = 0;
  while (i < lines.size()) {
    while (i < lines.size() && is_comment(lines[i])) ++i;
    // Lines of spaces only are passed over; a comment right after one is not seen as one.
    std::size_t start = 0;
    while (i < lines.size()) {
      start = lines[i].find_first_not_of(' ');
      if (start != std::string_view::npos) break;
      if (lines[i].empty()) break;  // an empty line is not a line of spaces: it ends the data
      ++i;
    }
    if (i == lines.size() || lines[i].empty() || !begins_like_number(lines[i][start])) break;
    data.push_back({lines[i], i + 1});
    ++i;
  }
  return data;
}

}  // namespace

XyzFile read_xyz_file(const std::string& path) {
  XyzFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  file.opened = true;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const std::vector<std::string_view> lines = split_lines(text);
  const std::vector<DataLine> data = data_lines(lines);
  if (data.empty()) return file;

  // The first data line's leading numbers fix the columns; text after them, such as a station
  // name, is ignored on every line.
  unsigned columns = 0;
  for (const auto token : tokens(data.front().text)) {
    if (!io::parse_number(token)) break;
    ++columns;
  }
  file.rows.set(static_cast<unsigned>(data.size()), columns);
  for (std::size_t r = 0; r < data.size(); ++r) {
    const auto numbers = tokens(data[r].text);
    std::ostringstream where;
    where << "linea " << data[r].number << ": ";
    if (numbers.size() < columns) {
      where << "tiene " << numbers.size() << " numeros y la primera linea de datos " << columns;
      file.error = where.str();
      file.rows.set(0, 0);
      return file;
    }
    for (unsigned c = 0; c < columns; ++c) {
      const auto value = io::parse_number(numbers[c]);
      if (!value) {
        where << io::quoted_excerpt(numbers[c]) << " no es un numero";
        file.error = where.str();
        file.rows.set(0, 0);
        return file;
      }
      file.rows[static_cast<int>(r)][c] = *value;
    }
  }
  return file;
}

}  // namespace orvanta::gui
