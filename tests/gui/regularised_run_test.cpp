// The regularised inversion on the desktop program's stations: data made by the library's own
// forward model from a known block are fitted to their uncertainties, and a cancel or a
// failure comes back as such, not as a model.
#include "gui/regularised_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "inversion/sensitivity_build.h"
#include "model/survey.h"
#include "prism/cube_grid.h"

namespace orvanta::gui {
namespace {

constexpr double kStationDepth = -0.1;  // 100 m above the ground

struct Synthetic {
  TMatrix<double> d;
  RegularisedChoice choice;
};

// 8 x 8 stations over a 6 x 6 x 3 grid of 1 km cubes holding one 300 kg/m^3 cube below the
// centre.
Synthetic synthetic() {
  Synthetic s;
  s.choice.mesh = model::mesh_of_grid(prism::CubeGrid{0, 0, 0, 1, 1, 1, 6, 6, 3});
  s.choice.floor = 0.01;
  s.choice.fraction = 0.02;
  s.choice.settings.lower = -500, s.choice.settings.upper = 500;
  model::Survey survey;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      survey.stations.push_back({0.5 + 5.0 * i / 7, 0.25 + 5.5 * j / 7, kStationDepth, 0, 0});
  std::vector<double> block(s.choice.mesh.cell_count(), 0.0);
  block[s.choice.mesh.cell_index(3, 2, 1)] = 300;
  const auto g = inversion::exact_forward(survey, s.choice.mesh, block, 1, inversion::SingleProcess());
  s.d.set(unsigned(survey.stations.size()), 3);
  for (std::size_t k = 0; k < g.size(); ++k) {
    s.d[int(k)][0] = survey.stations[k].x;
    s.d[int(k)][1] = survey.stations[k].y;
    s.d[int(k)][2] = g[k];
  }
  return s;
}

TEST(RegularisedRun, FitsDataOfAKnownBlockToTheirUncertainties) {
  const Synthetic s = synthetic();
  std::size_t built = 0;
  int observed = 0;
  const auto out = run_regularised(
      s.d, kStationDepth, s.choice,
      [&](const inversion::IterationReport&) { return ++observed > 0; },
      [&](std::size_t done, std::size_t) { built = std::max(built, done); });
  ASSERT_EQ(out.refusal, "");
  EXPECT_FALSE(out.cancelled);
  EXPECT_EQ(out.result.outcome.rule, inversion::StopRule::target_misfit);
  EXPECT_STREQ(stop_rule_text(out.result.outcome.rule), "ajuste alcanzado");
  EXPECT_EQ(observed, out.result.outcome.iterations);
  EXPECT_EQ(built, 64u);
  ASSERT_EQ(out.result.predicted.size(), 64u);
  EXPECT_NEAR(out.result.history.back().chi2, 1, 0.1);
  // The stations come back as fitted, for the data table: at their depth, each with 0.01 mGal
  // + 2 % of |g|.
  ASSERT_EQ(out.survey.stations.size(), 64u);
  for (std::size_t k = 0; k < 64; ++k) {
    const auto& station = out.survey.stations[k];
    EXPECT_EQ(station.z, kStationDepth);
    EXPECT_DOUBLE_EQ(station.sigma, 0.01 + 0.02 * std::abs(s.d[int(k)][2])) << k;
  }
  // The densest cell of the model lies in the column of the true block.
  const auto& m = out.result.model;
  const auto densest = std::max_element(m.density.begin(), m.density.end()) - m.density.begin();
  const auto column = std::size_t(densest) % 36;
  EXPECT_EQ(column, m.mesh.cell_index(3, 2, 0)) << densest;
}

TEST(RegularisedRun, ACancelOrAFailureIsNoModel) {
  const Synthetic s = synthetic();
  const auto cancelled =
      run_regularised(s.d, kStationDepth, s.choice, [](const auto&) { return false; }, {});
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(cancelled.result.outcome.iterations, 1);

  RegularisedChoice wrong = s.choice;
  wrong.settings.lower = 600;  // above the upper bound: the library refuses
  const auto refused = run_regularised(s.d, kStationDepth, wrong, {}, {});
  EXPECT_NE(refused.refusal.find("no pudo correr"), std::string::npos) << refused.refusal;

  EXPECT_NE(run_regularised(TMatrix<double>(), kStationDepth, s.choice, {}, {}).refusal.find(
                "no hay datos"),
            std::string::npos);
}

}  // namespace
}  // namespace orvanta::gui
