// G stored by columns: filled from blocks of station rows, and its two products.
#include "inversion/sensitivity_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvanta::inversion::SensitivityColumns;

// An entry that names its station and cube, so that a misplaced one cannot pass.
double entry(std::size_t s, std::size_t c) { return double(s) * 1e6 + double(c); }

TEST(SensitivityColumns, BlocksOfRowsLandInTheirColumns) {
  const struct {
    std::size_t stations, cubes, fewest_blocks;
  } cases[] = {
      {1, 1, 1},
      {5, 130, 1},      // fewer stations than a block holds, cubes beyond one tile
      {21, 300000, 3},  // blocks of the fewest stations, the last one short
      {3000, 1500, 3},  // blocks sized by their bytes or by the threads, the last one short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stations) + " x " + std::to_string(c.cubes));
    SensitivityColumns g(c.stations, c.cubes);
    std::mutex asked;
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    g.fill([&](std::size_t first, std::size_t count, std::span<double> rows) {
      {
        const std::lock_guard lock(asked);
        blocks.emplace_back(first, count);
      }
      EXPECT_EQ(rows.size(), count * c.cubes);
      for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < c.cubes; ++k) rows[i * c.cubes + k] = entry(first + i, k);
    });
    // Every station in exactly one block.
    std::sort(blocks.begin(), blocks.end());
    std::size_t next = 0;
    for (const auto& [first, count] : blocks) {
      EXPECT_EQ(first, next);
      next = first + count;
    }
    EXPECT_EQ(next, c.stations);
    EXPECT_GE(blocks.size(), c.fewest_blocks);
    for (std::size_t k = 0; k < c.cubes; ++k) {
      const auto column = g.column(k);
      for (std::size_t s = 0; s < c.stations; ++s)
        ASSERT_EQ(column[s], entry(s, k)) << s << " " << k;
    }
  }
}

TEST(SensitivityColumns, ProductsMatchSumsOverTheEntries) {
  constexpr std::size_t kStations = 37, kCubes = 53;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> dense(kStations * kCubes), x(kCubes), r(kStations);
  for (double& v : dense) v = u(rng);
  for (double& v : x) v = u(rng);
  for (double& v : r) v = u(rng);
  SensitivityColumns g(kStations, kCubes);
  g.fill([&](std::size_t first, std::size_t count, std::span<double> rows) {
    std::copy_n(dense.begin() + std::ptrdiff_t(first * kCubes), count * kCubes, rows.begin());
  });

  std::vector<double> gx(kStations), gtr(kCubes);
  g.multiply(x, gx);
  g.multiply_transposed(r, gtr);
  for (std::size_t s = 0; s < kStations; ++s) {
    double sum = 0;
    for (std::size_t c = 0; c < kCubes; ++c) sum += dense[s * kCubes + c] * x[c];
    EXPECT_NEAR(gx[s], sum, 1e-13) << s;
  }
  for (std::size_t c = 0; c < kCubes; ++c) {
    double sum = 0;
    for (std::size_t s = 0; s < kStations; ++s) sum += dense[s * kCubes + c] * r[s];
    EXPECT_NEAR(gtr[c], sum, 1e-13) << c;
  }
}

}  // namespace
