// The list-valued options (--uncertainty, --bounds, --alphas, --norms, --depth-weighting) read
// into numbers, with a message that names the flag and says what it takes.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::invert {

// A flag whose value cannot be used; what() names the flag.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Between `fewest` and `most` comma-separated finite numbers.
std::vector<double> number_list(const std::string& flag, const std::string& text,
                                std::size_t fewest, std::size_t most);

}  // namespace orvanta::invert
