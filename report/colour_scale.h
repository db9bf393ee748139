// Colours for values: a perceptually uniform sequential map (viridis) for quantities whose size
// matters, and a diverging one (ColorBrewer's RdBu: blue below the centre, near white at it, red
// above) for departures of either sign from a centre, so that equal steps of value look like
// equal steps of colour and the centre stays recognisable.
#pragma once

#include <span>

namespace orvanta::report {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 to 1
};

enum class Palette { sequential, diverging };

// Values from lo to hi spread over a palette; lo and hi are round values (multiples of a 1, 2
// or 5 step) so that the colour bar starts and ends on a labelled number.
struct ColourScale {
  double lo = 0, hi = 1;
  Palette palette = Palette::sequential;
  // Whether some values lie below lo or above hi and are drawn in the end colours.
  bool beyond_lo = false, beyond_hi = false;

  // Where v lies from lo (0) to hi (1), held to [0, 1].
  double fraction(double v) const;
  Rgb colour(double v) const;
};

Rgb palette_colour(Palette palette, double fraction);

// Every finite value between round limits; a single value gets a small range about it, no
// value at all 0 to 1.
ColourScale sequential_scale(std::span<const double> values);

// Symmetric about `centre`, reaching the `share` quantile of |v - centre| (1: the largest), so
// that a few outliers do not wash out the rest; those beyond are flagged.
ColourScale diverging_scale(std::span<const double> values, double centre, double share = 1.0);

// A model's: diverging about `centre` (the reference) when the values lie on both sides of it;
// otherwise sequential from the centre to the farthest value, so that colour reads as the
// departure from the reference either way.
ColourScale model_scale(std::span<const double> values, double centre);

}  // namespace orvanta::report
