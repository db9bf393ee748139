#include "batch/observations.h"

#include <cmath>
#include <string_view>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::batch {
namespace {

// The line reader's refusals in the program's Portuguese: the file as a whole, or one line.
std::string worded(const io::ReadFailure& failure) {
  const std::string file = "\"" + failure.path().string() + "\"";
  const std::string at = failure.path().string() + ":" + std::to_string(failure.line()) + ": ";
  switch (failure.refusal()) {
    case io::ReadRefusal::folder:
      return file + " é uma pasta, não um arquivo";
    case io::ReadRefusal::line_too_long:
      return at + "linha com mais de " + std::to_string(io::kMaxLineLength) + " caracteres";
    case io::ReadRefusal::file_too_large:
      return (failure.line() == 0 ? file + ": " : at) + "arquivo com mais de " +
             std::to_string(io::kMaxFileSize) + " bytes";
    case io::ReadRefusal::read_error:
      return at + "erro de leitura";
    case io::ReadRefusal::cannot_open:
      break;
  }
  return "não foi possível abrir o arquivo " + file;
}

std::string beyond(const char* what, double value, double limit, const char* unit) {
  return std::string(what) + " \"" + io::shortest_text(value) + "\" fora do limite de ±" +
         std::to_string(static_cast<long long>(limit)) + " " + unit;
}

// Empty when the station's numbers lie within the limits the arithmetic can carry.
std::string beyond_limits(const Observation& s) {
  for (double coordinate : {s.x, s.y})
    if (std::abs(coordinate) > io::kMaxStationCoordinate)
      return beyond("coordenada", coordinate, io::kMaxStationCoordinate, "km");
  if (std::abs(s.value) > io::kMaxStationValue)
    return beyond("valor", s.value, io::kMaxStationValue, "mGal");
  return {};
}

}  // namespace

ObservationFile read_observations(const std::filesystem::path& path) {
  ObservationFile result;
  try {
    io::LineReader reader(path);
    double pending[3];
    int have = 0;
    std::string line;
    const auto where = [&] {
      return path.string() + ":" + std::to_string(reader.line_number()) + ": ";
    };
    while (reader.next(line)) {
      for (const std::string_view token : io::split_fields(line)) {
        const auto number = io::parse_number(token);
        if (!number) {
          result.error = where() + io::quoted_excerpt(token) +
                         " não é um número (esperam-se x, y e valor por estação)";
          return result;
        }
        pending[have++] = *number;
        if (have == 3) {
          const Observation station{pending[0], pending[1], pending[2]};
          if (const std::string limit = beyond_limits(station); !limit.empty()) {
            result.error = where() + limit;
            return result;
          }
          result.stations.push_back(station);
          have = 0;
          break;  // the rest of the line after a station's third number is ignored
        }
      }
    }
  } catch (const io::ReadFailure& failure) {
    result.error = worded(failure);
  }
  return result;
}

}  // namespace orvanta::batch
