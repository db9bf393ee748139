#include "inversion/compressed_rows.h"

#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orvanta::inversion {
namespace {

int team_size(int threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Groups of magnitudes: the exponent and the two leading mantissa bits of a double.
constexpr int kGroupShift = 50;
constexpr std::size_t kGroups = std::size_t(1) << (63 - kGroupShift);

std::uint64_t group_of(double magnitude) {
  return std::bit_cast<std::uint64_t>(magnitude) >> kGroupShift;
}

}  // namespace

double keep_threshold(std::span<const double> coefficients, double accuracy) {
  std::vector<double> energy(kGroups, 0.0);
  double total = 0;
  for (double c : coefficients) {
    const double e = c * c;
    energy[group_of(std::abs(c))] += e;
    total += e;
  }
  if (!(total > 0)) return std::numeric_limits<double>::infinity();
  const double budget = accuracy * accuracy * total;
  double dropped = 0;
  std::size_t g = 0;
  for (; g < kGroups; ++g) {
    if (dropped + energy[g] > budget) break;
    dropped += energy[g];
  }
  // Zeros sit in group 0 and are dropped with it even when the budget is 0.
  return std::max(std::bit_cast<double>(std::uint64_t(g) << kGroupShift),
                  std::numeric_limits<double>::denorm_min());
}

CompressedRows::CompressedRows(const model::TensorMesh& mesh, std::vector<double> cell_weights,
                               double accuracy, int threads)
    : transform_(mesh.dx.size(), mesh.dy.size(), mesh.dz.size()),
      weights_(std::move(cell_weights)),
      accuracy_(accuracy),
      threads_(threads) {}

void CompressedRows::append(std::span<const double> rows, std::size_t count) {
  const std::size_t n = cells();
  std::vector<std::vector<std::uint32_t>> kept_index(count);
  std::vector<std::vector<float>> kept_value(count);
#pragma omp parallel num_threads(team_size(threads_))
  {
    std::vector<double> r(n), scratch(n);
#pragma omp for schedule(dynamic)
    for (long i = 0; i < long(count); ++i) {
      const double* g = rows.data() + std::size_t(i) * n;
      for (std::size_t j = 0; j < n; ++j) r[j] = g[j] / weights_[j];
      transform_.forward(r, scratch);
      const double threshold = keep_threshold(r, accuracy_);
      auto& index = kept_index[std::size_t(i)];
      auto& value = kept_value[std::size_t(i)];
      for (std::size_t j = 0; j < n; ++j)
        if (std::abs(r[j]) >= threshold) {
          index.push_back(std::uint32_t(j));
          value.push_back(float(r[j]));
        }
    }
  }
  Block block;
  block.starts.reserve(count + 1);
  block.starts.push_back(0);
  for (const auto& index : kept_index) block.starts.push_back(block.starts.back() + index.size());
  block.index.reserve(block.starts.back());
  block.value.reserve(block.starts.back());
  for (std::size_t i = 0; i < count; ++i) {
    block.index.insert(block.index.end(), kept_index[i].begin(), kept_index[i].end());
    block.value.insert(block.value.end(), kept_value[i].begin(), kept_value[i].end());
  }
  first_row_.push_back(rows_);
  rows_ += count;
  blocks_.push_back(std::move(block));
}

void CompressedRows::multiply(std::span<const double> m, std::span<double> out) const {
  const std::size_t n = cells();
  std::vector<double> y(n), scratch(n);
  for (std::size_t j = 0; j < n; ++j) y[j] = weights_[j] * m[j];
  transform_.forward(y, scratch);
#pragma omp parallel for schedule(dynamic) num_threads(team_size(threads_))
  for (long b = 0; b < long(blocks_.size()); ++b) {
    const Block& block = blocks_[std::size_t(b)];
    for (std::size_t i = 0; i < block.rows(); ++i) {
      double sum = 0;
      for (std::uint64_t k = block.starts[i]; k < block.starts[i + 1]; ++k)
        sum += double(block.value[k]) * y[block.index[k]];
      out[first_row_[std::size_t(b)] + i] = sum;
    }
  }
}

void CompressedRows::accumulate_transposed(std::span<const double> r,
                                           CompensatedVector& acc) const {
  const std::size_t n = cells();
  const int team = team_size(threads_);
  std::vector<CompensatedVector> partial(static_cast<std::size_t>(team), CompensatedVector(n));
#pragma omp parallel num_threads(team)
  {
    CompensatedVector& z = partial[std::size_t(omp_get_thread_num())];
#pragma omp for schedule(dynamic)
    for (long b = 0; b < long(blocks_.size()); ++b) {
      const Block& block = blocks_[std::size_t(b)];
      for (std::size_t i = 0; i < block.rows(); ++i) {
        const double ri = r[first_row_[std::size_t(b)] + i];
        for (std::uint64_t k = block.starts[i]; k < block.starts[i + 1]; ++k)
          z.add(block.index[k], ri * double(block.value[k]));
      }
    }
  }
  for (const CompensatedVector& z : partial) acc.add(z);
}

void CompressedRows::finish_transposed(std::span<double> summed, std::span<double> out) const {
  const std::size_t n = cells();
  std::vector<double> scratch(n);
  transform_.inverse(summed, scratch);
  for (std::size_t j = 0; j < n; ++j) out[j] = weights_[j] * summed[j];
}

std::uint64_t CompressedRows::kept() const {
  std::uint64_t total = 0;
  for (const Block& block : blocks_) total += block.index.size();
  return total;
}

std::uint64_t CompressedRows::bytes() const {
  std::uint64_t total = 0;
  for (const Block& block : blocks_)
    total += block.starts.size() * sizeof(std::uint64_t) +
             block.index.size() * (sizeof(std::uint32_t) + sizeof(float));
  return total;
}

}  // namespace orvanta::inversion
