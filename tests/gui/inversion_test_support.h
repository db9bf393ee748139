// Station matrices and a captured engine run, shared by the inversion and model file tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "inversion_engine.h"
#include "prism_kernel.h"

namespace orvanta::gui::testing_support {

inline TMatrix<double> stations(std::initializer_list<std::vector<double>> rows) {
  TMatrix<double> d(unsigned(rows.size()), 3);
  int r = 0;
  for (const auto& row : rows) {
    for (unsigned c = 0; c < 3; ++c) d[r][c] = row[c];
    ++r;
  }
  return d;
}

// The controls' defaults: 10 x 10 x 2 cubes of edge 5 km, 40 sweeps, sensor 0.0002 km up.
inline InversionRequest default_request(int nd) { return {nd, 10, 10, 2, 5, 40, -0.0002}; }
inline constexpr double kDefaultZs = -0.0002;
inline const prism::CubeGrid kDefaultGrid{0, 0, 0, 5, 5, 5, 10, 10, 2};

// Attraction of cube c of `g` at station row s of d, through the scalar kernel with the
// station's y and the cube's y bounds on the kernel's first axis.
inline double kernel(const TMatrix<double>& d, int s, const prism::CubeGrid& g, std::size_t c) {
  const int m = int(c % std::size_t(g.nx)), l = int(c / std::size_t(g.nx) % std::size_t(g.ny));
  const int k = int(c / (std::size_t(g.nx) * std::size_t(g.ny)));
  return paralelepipedo_grav(d[s][1], d[s][0], kDefaultZs, g.y_at(l), g.x_at(m), g.z_at(k),
                             g.y_at(l + 1), g.x_at(m + 1), g.z_at(k + 1));
}

// Seven stations whose second sweep on a 4 x 3 x 2 grid has a larger error than the first.
inline TMatrix<double> rising_error_survey() {
  return stations(
      {{17, 11, -7}, {7, 13, 17}, {15, 11, 19}, {1, 4, -16}, {9, 5, 3}, {9, 11, -2}, {1, 4, 18}});
}

// A block of 3 x 3 top-layer cubes of 300 kg/m^3 in the default grid, the rest empty.
inline std::vector<double> block_model() {
  std::vector<double> truth(kDefaultGrid.cube_count(), 0.0);
  for (int l = 3; l < 6; ++l)
    for (int m = 2; m < 5; ++m) truth[kDefaultGrid.cube_index(m, l, 0)] = 300.0;
  return truth;
}

// The block model's field at 21 x 21 stations every 2.5 km over the 50 x 50 km grid.
inline TMatrix<double> block_survey() {
  constexpr int kSide = 21;
  const std::vector<double> truth = block_model();
  TMatrix<double> d(kSide * kSide, 3);
  for (int s = 0; s < kSide * kSide; ++s) {
    d[s][0] = 2.5 * (s % kSide);
    d[s][1] = 2.5 * (s / kSide);
    for (std::size_t c = 0; c < truth.size(); ++c)
      if (truth[c] != 0) d[s][2] += truth[c] * kernel(d, s, kDefaultGrid, c);
  }
  return d;
}

struct CapturedRun {
  InversionOutcome outcome;
  std::string out, err;
};

inline CapturedRun run_captured(const TMatrix<double>& d, const InversionRequest& request,
                                std::vector<CubeCorners>& Mod, int& nc, TMatrix<double>& Ggm,
                                std::uint64_t memory = available_memory()) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  InversionOutcome outcome = invierte(d, request, Mod, nc, Ggm, memory);
  std::string out = testing::internal::GetCapturedStdout();
  return {std::move(outcome), std::move(out), testing::internal::GetCapturedStderr()};
}

}  // namespace orvanta::gui::testing_support
