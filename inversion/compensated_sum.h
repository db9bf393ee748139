// Sums kept as an unevaluated pair hi + lo (cascaded summation; Ogita, Rump & Oishi 2005, Sum2):
// each addition's rounding error is caught by Knuth's TwoSum and gathered in lo, so a sum of n
// terms is as accurate as if it were computed in twice the precision. Partial sums formed in
// any grouping (over threads, over processes) then round to the same double except in the rare
// case that the exact sum lies within about n * 1e-32 of it of a rounding boundary, which is
// what lets a run split over processes take the same steps as one process.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace orvanta::inversion {

// (hi, lo) += x.
inline void add_compensated(double& hi, double& lo, double x) {
  const double s = hi + x;
  const double b = s - hi;
  lo += (hi - (s - b)) + (x - b);
  hi = s;
}

// One compensated sum per element.
struct CompensatedVector {
  std::vector<double> hi, lo;

  explicit CompensatedVector(std::size_t n) : hi(n, 0.0), lo(n, 0.0) {}
  std::size_t size() const { return hi.size(); }
  void add(std::size_t j, double x) { add_compensated(hi[j], lo[j], x); }
  // Adds another vector's sums, element by element.
  void add(const CompensatedVector& other) {
    for (std::size_t j = 0; j < size(); ++j) {
      add_compensated(hi[j], lo[j], other.hi[j]);
      add_compensated(hi[j], lo[j], other.lo[j]);
    }
  }
  void round_into(std::span<double> out) const {
    for (std::size_t j = 0; j < size(); ++j) out[j] = hi[j] + lo[j];
  }
};

}  // namespace orvanta::inversion
