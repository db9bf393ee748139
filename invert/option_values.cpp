#include "invert/option_values.h"

#include "io/failure.h"
#include "io/number.h"

namespace orvanta::invert {

std::vector<double> number_list(const std::string& flag, const std::string& text,
                                std::size_t fewest, std::size_t most) {
  std::vector<double> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, end - start);
    const auto value = io::parse_number(item);
    if (!value) throw UsageError(flag + ": " + io::quoted_excerpt(item) + " is not a number");
    out.push_back(*value);
    start = end + 1;
  }
  if (out.size() < fewest || out.size() > most) {
    const std::string count = fewest == most
                                  ? std::to_string(fewest)
                                  : std::to_string(fewest) + " to " + std::to_string(most);
    throw UsageError(flag + ": expected " + count + " numbers separated by commas, got " +
                     io::quoted_excerpt(text));
  }
  return out;
}

}  // namespace orvanta::invert
