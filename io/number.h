// The numbers every reader accepts, one set of forms for all of them: an optional sign, decimal
// digits with an optional point, and an optional exponent written with e, E, d or D (Fortran
// programs write D). Subnormal values are numbers; hexadecimal, "nan", "inf" and values beyond
// the range of double are not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::io {

std::optional<double> parse_number(std::string_view token);

// The shortest decimal form of a value that parse_number reads back to the same double.
std::string shortest_text(double value);

}  // namespace orvanta::io
