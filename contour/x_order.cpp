#include "x_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace orvanta::contour {
namespace {

constexpr int kDigitBits = 11;
constexpr int kDigits = 3;  // 33 bits: the whole of a 32-bit key
constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
constexpr std::uint32_t kNotANumber = std::numeric_limits<std::uint32_t>::max();
// Below kNotANumber by far more than the rounding of (x - lo) * scale can add.
constexpr double kTopKey = 4294967040.0;

struct Keyed {
  std::uint32_t key, point;
};

std::size_t digit(std::uint32_t key, int d) { return (key >> (d * kDigitBits)) & (kBuckets - 1); }

// A 32-bit key that never decreases as x grows: x placed on a scale from the smallest to the
// largest x. All points share key 0 when that range is empty, not finite, or too narrow for
// its scale to be a number.
struct Quantiser {
  double lo, scale;
  bool spread;

  explicit Quantiser(const std::vector<ValuedPoint>& points) {
    lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const ValuedPoint& p : points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    scale = kTopKey / (hi - lo);
    spread = hi > lo && std::isfinite(hi - lo) && std::isfinite(scale);
  }

  std::uint32_t operator()(double x) const {
    if (std::isnan(x)) return kNotANumber;
    return spread ? static_cast<std::uint32_t>((x - lo) * scale) : 0;
  }
};

}  // namespace

// A least-significant-digit radix sort of 32-bit keys, stable by construction and linear in
// the number of points, then a stable sort by x within each run of equal keys, which is short
// unless many x are equal or crowd together beside a far outlier. Several times faster than a
// stable comparison sort for the million stations of a large compilation.
void sort_by_x(std::vector<ValuedPoint>& points) {
  const std::size_t n = points.size();
  const Quantiser quantise(points);
  std::vector<Keyed> keyed(n), scratch(n);
  std::array<std::array<std::size_t, kBuckets>, kDigits> count{};
  for (std::size_t i = 0; i < n; ++i) {
    keyed[i] = {quantise(points[i].x), static_cast<std::uint32_t>(i)};
    for (int d = 0; d < kDigits; ++d) ++count[d][digit(keyed[i].key, d)];
  }
  for (int d = 0; d < kDigits; ++d) {
    auto& start = count[d];
    if (n == 0 || start[digit(keyed[0].key, d)] == n) continue;
    std::size_t offset = 0;
    for (auto& c : start) offset += std::exchange(c, offset);
    for (const Keyed& k : keyed) scratch[start[digit(k.key, d)]++] = k;
    keyed.swap(scratch);
  }

  std::vector<ValuedPoint> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = points[keyed[i].point];
  const auto by_x = [](const ValuedPoint& a, const ValuedPoint& b) { return a.x < b.x; };
  for (std::size_t begin = 0, end = 0; begin < n; begin = end) {
    end = begin + 1;
    while (end < n && keyed[end].key == keyed[begin].key) ++end;
    if (end - begin > 1 && keyed[begin].key != kNotANumber)
      std::stable_sort(sorted.begin() + begin, sorted.begin() + end, by_x);
  }
  points.swap(sorted);
}

}  // namespace orvanta::contour
