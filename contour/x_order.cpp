#include "x_order.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace orvanta::contour {
namespace {

constexpr int kDigitBits = 8;
constexpr int kDigits = 64 / kDigitBits;
constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;

struct Keyed {
  std::uint64_t key;
  std::uint32_t point;
};

// An unsigned integer in the order of the doubles: negative numbers have their bits flipped
// so that larger magnitudes come first, positive numbers rise above them. Adding +0 turns -0
// into +0; numbers that are not numbers take the largest key.
std::uint64_t order_key(double x) {
  if (std::isnan(x)) return std::numeric_limits<std::uint64_t>::max();
  const auto bits = std::bit_cast<std::uint64_t>(x + 0.0);
  constexpr std::uint64_t sign = std::uint64_t(1) << 63;
  return bits & sign ? ~bits : bits | sign;
}

std::size_t digit(std::uint64_t key, int d) { return (key >> (d * kDigitBits)) & (kBuckets - 1); }

}  // namespace

// A least-significant-digit radix sort, stable by construction and linear in the number of
// points: several times faster than a stable comparison sort for the million stations of a
// large compilation. Digits that all points share are skipped.
void sort_by_x(std::vector<ValuedPoint>& points) {
  const std::size_t n = points.size();
  std::vector<Keyed> keyed(n), scratch(n);
  std::array<std::array<std::size_t, kBuckets>, kDigits> count{};
  for (std::size_t i = 0; i < n; ++i) {
    keyed[i] = {order_key(points[i].x), static_cast<std::uint32_t>(i)};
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
  points.swap(sorted);
}

}  // namespace orvanta::contour
