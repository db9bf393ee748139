#include "io/number.h"

#include "io/failure.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orvanta::io {
namespace {

// Checks the form by hand, since from_chars also takes "nan", "inf" and hexadecimal digits in
// some modes; a well-formed token is then converted exactly.
bool decimal_form(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::string shortest_text(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> parse_number(std::string_view token) {
  if (!decimal_form(token)) return std::nullopt;
  std::string text(token.front() == '+' ? token.substr(1) : token);
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports result_out_of_range for subnormals too; only overflow is refused.
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    if (std::isinf(std::strtod(text.c_str(), nullptr))) return std::nullopt;
    value = std::strtod(text.c_str(), nullptr);
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

bool meant_as_number(std::string_view token) {
  if (parse_number(token)) return true;
  const std::string text(token);
  char* end = nullptr;
  const double loose = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && !std::isfinite(loose);
}

double parse_field(std::string_view token, const std::filesystem::path& path, long line,
                   std::string_view field_name) {
  if (const auto value = parse_number(token)) return *value;
  throw Failure(
      path, line,
      std::string(field_name) + " holds " + quoted_excerpt(token) +
          (meant_as_number(token) ? ", which is not a finite number" : " where a number belongs"));
}

}  // namespace orvanta::io
