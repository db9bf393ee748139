#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "inversion/regularised_inversion.h"
#include "two_blocks.h"

namespace {

using namespace orvanta::inversion;
using orvanta::inversion::testing::recovered;
using orvanta::inversion::testing::Recovered;
using orvanta::inversion::testing::true_depth;
using orvanta::inversion::testing::two_blocks;

struct Case {
  const char* name;
  Weighting weighting;
  bool bounds;
  bool sparse;
};

// +300 kg/m^3 at 1-3 km and -200 kg/m^3 at 3-6 km under 256 stations, 0.1 mGal noise, 1 km
// cells. A smoothness length of about 0.3 km (alpha_x / alpha_s = 0.1 km^2) lets the sparse
// norms outline the blocks. Prints the recovered depth and density of each block per case.
TEST(TwoBlocks, DepthWeightingSparseNormsAndBoundsPutEachBlockAtItsDepth) {
  const auto t = two_blocks(16, 8, 0.1, 11);
  const Case cases[] = {
      {"no depth weighting, L2", Weighting::none, false, false},
      {"depth weighting, L2", Weighting::depth, false, false},
      {"depth weighting, L2, bounds", Weighting::depth, true, false},
      {"depth weighting, sparse, bounds", Weighting::depth, true, true},
  };
  const double shallow_depth = true_depth(t.truth.mesh, t.shallow);
  const double deep_depth = true_depth(t.truth.mesh, t.deep);
  std::printf("%-32s %6s %5s %6s %7s %6s %7s  %s\n", "case", "chi2/N", "iters", "z_shal", "rho",
              "z_deep", "rho", "stopping rule");
  std::printf("%-32s %6s %5s %6.2f %7.1f %6.2f %7.1f\n", "true blocks", "", "", shallow_depth,
              t.shallow.density, deep_depth, t.deep.density);
  Recovered shallow[4], deep[4];
  for (int c = 0; c < 4; ++c) {
    InversionSettings s;
    s.alpha_x = s.alpha_y = s.alpha_z = 0.1;
    s.weighting = cases[c].weighting;
    if (cases[c].bounds) s.lower = -200, s.upper = 300;
    if (cases[c].sparse) s.p_s = 0, s.p_x = s.p_y = s.p_z = 1;
    const auto result = invert(t.survey, t.truth.mesh, s, {}, {});
    shallow[c] = recovered(result.model, t.shallow);
    deep[c] = recovered(result.model, t.deep);
    std::printf("%-32s %6.3f %5d %6.2f %7.1f %6.2f %7.1f  %s\n", cases[c].name,
                result.history.back().chi2, result.outcome.iterations, shallow[c].depth,
                shallow[c].density, deep[c].depth, deep[c].density,
                std::string(describe(result.outcome.rule)).c_str());
    EXPECT_EQ(result.outcome.rule, StopRule::target_misfit) << cases[c].name;
    if (cases[c].bounds) {
      for (double m : result.model.density) ASSERT_TRUE(m >= -200 && m <= 300) << cases[c].name;
    }
  }
  // Without depth weighting the mass collects under the stations.
  EXPECT_LT(shallow[0].depth, shallow_depth - 0.5);
  EXPECT_LT(deep[0].depth, deep_depth - 2);
  // Depth weighting, sparse norms and bounds: each block within a cell (1 km) of its depth,
  // the shallow one within 10% of its density, the deep one, less resolved, within 40%.
  EXPECT_NEAR(shallow[3].depth, shallow_depth, 1.0);
  EXPECT_NEAR(deep[3].depth, deep_depth, 1.0);
  EXPECT_NEAR(shallow[3].density, t.shallow.density, 0.1 * std::abs(t.shallow.density));
  EXPECT_NEAR(deep[3].density, t.deep.density, 0.4 * std::abs(t.deep.density));
}

}  // namespace
