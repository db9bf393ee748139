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

// The largest magnitudes of station coordinates and values that the batch and desktop programs
// accept: far beyond any survey (the Earth is 40,000 km round, its gravity at most about
// 983,000 mGal), and far inside the range where their arithmetic overflows (squared distances
// near 1e308, single-precision fields near 3.4e38) and every result would be NaN.
inline constexpr double kMaxStationCoordinate = 1e6;  // km
inline constexpr double kMaxStationValue = 1e7;       // mGal
// The uncertainties orvanta_invert accepts, from a file or from its options: from a nanogal, a
// thousandth of what the best gravimeters repeat to, up to the largest value. Finer ones would
// weight a residual beyond what the misfit's squares can sum (1e-200 mGal squares to 1e-400);
// coarser ones say nothing about a station.
inline constexpr double kMinStationUncertainty = 1e-6;  // mGal
// The largest density, reference or bound, in kg/m^3: some forty times the densest metal's
// (osmium, 22,590), and small enough that the model objective's squares never overflow.
inline constexpr double kMaxDensity = 1e6;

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
