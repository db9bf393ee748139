#include "inversion/sensitivity_columns.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "inversion/sensitivity_matrix.h"

namespace orvanta::inversion {
namespace {

// The blocks of all threads take about this much memory together, but a block has at least a
// few stations, and every thread gets several blocks where there are stations enough, so that
// none waits long for the last.
constexpr std::size_t kBlockBytes = std::size_t(32) << 20;
constexpr std::size_t kFewestBlockStations = 8;
constexpr std::size_t kBlocksPerThread = 4;

// Stations and cubes per tile of a block's transposition: the tile's rows and columns each
// stay in one cache line and the pages they touch stay few.
constexpr std::size_t kTile = 8;

struct Blocks {
  std::size_t stations = 0;  // per block
  std::size_t count = 0;     // of blocks
  std::size_t held = 0;      // blocks held at once: one per thread at work
};

Blocks blocks_of(std::size_t stations, std::size_t cubes) {
  const std::size_t threads = std::size_t(omp_get_max_threads());
  const std::size_t by_size =
      kBlockBytes / (sizeof(double) * threads * std::max<std::size_t>(cubes, 1));
  const std::size_t by_share =
      (stations + kBlocksPerThread * threads - 1) / (kBlocksPerThread * threads);
  Blocks b;
  b.stations = std::min(stations, std::max(std::min(by_size, by_share), kFewestBlockStations));
  b.count = b.stations > 0 ? (stations + b.stations - 1) / b.stations : 0;
  b.held = std::min(threads, b.count);
  return b;
}

}  // namespace

std::size_t SensitivityColumns::fill_bytes(std::size_t stations, std::size_t cubes) {
  const Blocks b = blocks_of(stations, cubes);
  return sizeof(double) * b.held * b.stations * cubes;
}

void SensitivityColumns::fill(const StationRowFiller& fill_rows) {
  const std::size_t nd = stations(), nc = cubes();
  const Blocks b = blocks_of(nd, nc);
  std::vector<double> rows(b.held * b.stations * nc);
#pragma omp parallel for schedule(dynamic) num_threads(int(std::max <std::size_t>(b.held, 1)))
  for (long k = 0; k < static_cast<long>(b.count); ++k) {
    const std::size_t first = std::size_t(k) * b.stations, count = std::min(b.stations, nd - first);
    const std::span<double> mine(rows.data() + std::size_t(omp_get_thread_num()) * b.stations * nc,
                                 count * nc);
    fill_rows(first, count, mine);
    for (std::size_t c0 = 0; c0 < nc; c0 += kTile)
      for (std::size_t i0 = 0; i0 < count; i0 += kTile) {
        const std::size_t c1 = std::min(nc, c0 + kTile), i1 = std::min(count, i0 + kTile);
        for (std::size_t c = c0; c < c1; ++c) {
          double* out = columns_.row(c) + first;
          for (std::size_t i = i0; i < i1; ++i) out[i] = mine[i * nc + c];
        }
      }
  }
}

// The store is G^T row by row, so G's products are the store's products the other way round.
void SensitivityColumns::multiply(std::span<const double> x, std::span<double> out) const {
  inversion::multiply_transposed(columns_, x, out, 0);
}

void SensitivityColumns::multiply_transposed(std::span<const double> u,
                                             std::span<double> out) const {
  inversion::multiply(columns_, u, out, 0);
}

}  // namespace orvanta::inversion
