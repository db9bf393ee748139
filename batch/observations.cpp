#include "batch/observations.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

namespace orvanta::batch {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// One number of a station as written in the file. Fortran-style exponents with D are accepted
// along with E, since station files written by Fortran programs use them.
std::optional<double> parse_number(std::string_view token) {
  std::string text(token);
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == 'd' || c == 'D'; }, 'e');
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end != begin + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

ObservationFile read_observations(const std::filesystem::path& path) {
  ObservationFile result;
  std::ifstream in(path);
  if (!in) {
    result.error = "não foi possível abrir o arquivo \"" + path.string() + "\"";
    return result;
  }
  double pending[3];
  int have = 0;
  std::string line;
  for (long line_number = 1; std::getline(in, line); ++line_number) {
    std::size_t pos = 0;
    while (pos < line.size()) {
      while (pos < line.size() && is_separator(line[pos])) ++pos;
      if (pos == line.size()) break;
      std::size_t end = pos;
      while (end < line.size() && !is_separator(line[end])) ++end;
      const std::string_view token(line.data() + pos, end - pos);
      const auto number = parse_number(token);
      if (!number) {
        result.error = path.string() + ":" + std::to_string(line_number) + ": \"" +
                       std::string(token) +
                       "\" não é um número (esperam-se x, y e valor por estação)";
        return result;
      }
      pending[have++] = *number;
      pos = end;
      if (have == 3) {
        result.stations.push_back({pending[0], pending[1], pending[2]});
        have = 0;
        break;  // the rest of the line after a station's third number is ignored
      }
    }
  }
  if (in.bad()) result.error = "erro de leitura no arquivo \"" + path.string() + "\"";
  return result;
}

}  // namespace orvanta::batch
