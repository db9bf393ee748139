/*
 * Bins the normalised residuals in three passes: the first counts the finite values and keeps
 * their sizes, the second sums squares about the mean, and the last fills the bins once width and
 * range are known. Values outside go to `below` or `above`, so these and the bins add up to
 * `total`.
 */
#include "report/residual_histogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvanta::report {
namespace {

constexpr double kWidths[] = {0.1, 0.2, 0.25, 0.5, 1.0};

// Nearness is judged by ratio, hence the logarithms. For 100 values the rule gives about 0.75,
// which is nearer to 1 (ratio 1.33) than to 0.5 (ratio 1.5).
double round_width(int n) {
  const double scott = 3.49 * std::cbrt(1.0 / std::max(n, 1));
  double best = kWidths[0];
  for (double w : kWidths)
    if (std::abs(std::log(w / scott)) < std::abs(std::log(best / scott))) best = w;
  return best;
}

}  // namespace

double Histogram::normal_count(double x) const {
  return double(total) * width * std::exp(-0.5 * x * x) / std::sqrt(2 * std::numbers::pi);
}

Histogram residual_histogram(std::span<const double> normalised) {
  Histogram h;
  std::vector<double> sizes;
  double sum = 0, squares = 0;
  for (double r : normalised) {
    if (!std::isfinite(r)) continue;
    ++h.total;
    sizes.push_back(std::abs(r));
    sum += r;
  }
  if (h.total > 0) h.mean = sum / h.total;
  for (double r : normalised)
    if (std::isfinite(r)) squares += (r - h.mean) * (r - h.mean);
  if (h.total > 1) h.deviation = std::sqrt(squares / (h.total - 1));

  double most = 0;  // the 99th percentile of |r|
  if (!sizes.empty()) {
    // The rank counted from 0: 50 values give ceil(49.5) - 1 = 49, the largest.
    const auto at = sizes.begin() + std::ptrdiff_t(std::ceil(0.99 * double(sizes.size())) - 1);
    std::nth_element(sizes.begin(), at, sizes.end());
    most = *at;
  }
  h.width = round_width(h.total);
  const double reach = std::clamp(std::ceil(most), 4.0, 8.0);
  h.lo = -reach;
  h.counts.assign(std::size_t(std::lround(2 * reach / h.width)), 0);
  for (double r : normalised) {
    if (!std::isfinite(r)) continue;
    const double at = std::floor((r - h.lo) / h.width);
    if (at < 0)
      ++h.below;
    else if (at >= double(h.counts.size()))
      ++h.above;
    else
      ++h.counts[std::size_t(at)];
  }
  return h;
}

}  // namespace orvanta::report
