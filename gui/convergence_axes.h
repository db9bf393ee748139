// The convergence plot's arithmetic: a logarithmic axis of whole decades around chi^2/N and
// phi_m of every iteration, and where a value falls on it.
#pragma once

#include <span>

namespace orvanta::gui {

// Powers of ten: lo below or at the smallest positive value, hi above or at the largest, at
// least one decade apart. Without a positive finite value: 1 to 10.
struct DecadeRange {
  double lo = 1, hi = 10;
};

// The decades holding every positive finite value of both series.
DecadeRange decade_range(std::span<const double> a, std::span<const double> b);

// Where v lies from lo (0) to hi (1) on the logarithmic axis, held to [0, 1]; values that are
// not positive lie at 0.
double log_fraction(double v, const DecadeRange& range);

// Where iteration i (from 1) of n lies from the left (0) to the right (1); one iteration is
// drawn at the middle.
double iteration_fraction(int i, int n);

}  // namespace orvanta::gui
