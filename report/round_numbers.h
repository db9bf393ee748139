// Round numbers for limits and axes: steps of 1, 2 or 5 times a power of ten, the same steps
// the legends of the desktop program use.
#pragma once

namespace orvanta::report {

// The smallest round step that divides `span` into at most `most` steps; 0 for a span that is
// not positive and finite.
double round_step(double span, int most);

// The multiples of `step` just below lo and just above hi (a value already on a multiple stays).
double round_down(double v, double step);
double round_up(double v, double step);

}  // namespace orvanta::report
