#include "batch/observations.h"

#include <string_view>

#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"

namespace orvanta::batch {
namespace {

// The I/O layer's failures in the program's Portuguese: the file as a whole, or one line.
std::string worded(const io::Failure& failure) {
  if (failure.line() == 0)
    return "não foi possível abrir o arquivo \"" + failure.path().string() + "\"";
  return failure.path().string() + ":" + std::to_string(failure.line()) + ": linha com mais de " +
         std::to_string(io::kMaxLineLength) + " caracteres";
}

}  // namespace

ObservationFile read_observations(const std::filesystem::path& path) {
  ObservationFile result;
  try {
    io::LineReader reader(path);
    double pending[3];
    int have = 0;
    std::string line;
    while (reader.next(line)) {
      for (const std::string_view token : io::split_fields(line)) {
        const auto number = io::parse_number(token);
        if (!number) {
          result.error = path.string() + ":" + std::to_string(reader.line_number()) + ": " +
                         io::quoted_excerpt(token) +
                         " não é um número (esperam-se x, y e valor por estação)";
          return result;
        }
        pending[have++] = *number;
        if (have == 3) {
          result.stations.push_back({pending[0], pending[1], pending[2]});
          have = 0;
          break;  // the rest of the line after a station's third number is ignored
        }
      }
    }
  } catch (const io::Failure& failure) {
    result.error = worded(failure);
  }
  return result;
}

}  // namespace orvanta::batch
