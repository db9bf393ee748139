// The histogram of normalised residuals, (observed - predicted) / sigma, beside the density
// they would follow if the uncertainties were right and the fit honest: the unit normal.
#pragma once

#include <span>
#include <vector>

namespace orvanta::report {

struct Histogram {
  double lo = -4, width = 0.5;  // the first bin starts at lo; every bin is `width` wide
  std::vector<int> counts;
  int below = 0, above = 0;        // values outside the bins
  int total = 0;                   // finite values, inside and outside the bins
  double mean = 0, deviation = 0;  // of the finite values

  double hi() const { return lo + width * double(counts.size()); }
  // The count a bin of this width centred on x would hold if the values were drawn from the
  // unit normal: total x width x exp(-x^2 / 2) / sqrt(2 pi).
  double normal_count(double x) const;
};

// Bins of a round width near Scott's (1979) rule for unit variance, 3.49 N^(-1/3), over a range
// symmetric about zero that holds 99 % of the values, from 4 to at most 8, so that a few far
// stations do not squeeze the shape the curve is compared with; a bin holds the values from its
// lower edge up to, not including, its upper edge. Values that are not finite are left out.
Histogram residual_histogram(std::span<const double> normalised);

}  // namespace orvanta::report
