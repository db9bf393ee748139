#include "inversion/sensitivity_columns.h"

#include <algorithm>
#include <vector>

#include "inversion/sensitivity_matrix.h"

namespace orvanta::inversion {
namespace {

constexpr std::size_t kBlockBytes = std::size_t(16) << 20;
constexpr std::size_t kFewestBlockStations = 8;

// Cubes per tile of the block's transposition: a tile's slice of every row of the block stays
// in the second-level cache while the tile's columns are written.
constexpr std::size_t kCubeTile = 64;

}  // namespace

std::size_t SensitivityColumns::block_stations(std::size_t stations, std::size_t cubes) {
  const std::size_t by_size = kBlockBytes / (sizeof(double) * std::max<std::size_t>(cubes, 1));
  return std::min(stations, std::max(by_size, kFewestBlockStations));
}

void SensitivityColumns::fill(const StationRowFiller& fill_rows) {
  const std::size_t nd = stations(), nc = cubes();
  const std::size_t block = block_stations(nd, nc);
  std::vector<double> rows(block * nc);
  const long tiles = static_cast<long>((nc + kCubeTile - 1) / kCubeTile);
  for (std::size_t first = 0; first < nd; first += block) {
    const std::size_t count = std::min(block, nd - first);
    fill_rows(first, count, {rows.data(), count * nc});
#pragma omp parallel for schedule(static)
    for (long t = 0; t < tiles; ++t) {
      const std::size_t c0 = std::size_t(t) * kCubeTile, c1 = std::min(nc, c0 + kCubeTile);
      for (std::size_t c = c0; c < c1; ++c) {
        double* out = columns_.row(c) + first;
        for (std::size_t i = 0; i < count; ++i) out[i] = rows[i * nc + c];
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
