// Station matrices and a captured engine run, shared by the inversion and model file tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "inversion_engine.h"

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
