// The numbers every reader accepts, one set of forms for all of them: an optional sign, decimal
// digits with an optional point, and an optional exponent written with e, E, d or D (Fortran
// programs write D). Subnormal values are numbers; hexadecimal, "nan", "inf" and values beyond
// the range of double are not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::io {

std::optional<double> parse_number(std::string_view token);

// A number, or what was meant as one but is not finite ("nan", "inf", 1e999): text that
// tells a row of values from a header of names.
bool meant_as_number(std::string_view token);

// The number in one field of a file; otherwise a Failure at `path`:`line` that names the field
// and quotes its text, telling a non-finite value ("nan", "inf", 1e999) from text.
double parse_field(std::string_view token, const std::filesystem::path& path, long line,
                   std::string_view field_name);

// The shortest decimal form of a value that parse_number reads back to the same double.
std::string shortest_text(double value);

}  // namespace orvanta::io
