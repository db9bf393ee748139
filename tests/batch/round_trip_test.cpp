// Data computed from a known density model on the batch grid is inverted back towards it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "batch_inversion.h"
#include "prism_kernel.h"
#include "test_support.h"

namespace {

using namespace orvanta::batch;
using orvanta::test::correlation;

TEST(BatchRoundTrip, MisfitFallsAndDensitiesCorrelateWithTheTrueModel) {
  const auto& g = kBatchGrid;
  // A dense shallow block and a light deeper one, each a whole number of cubes.
  std::vector<double> truth(g.cube_count(), 0.0);
  for (int l = 2; l < 4; ++l) truth[g.cube_index(1, l, 0)] = 300.0;
  for (int l = 6; l < 8; ++l) truth[g.cube_index(3, l, 1)] = -200.0;

  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, 40), uy(0, 80);
  std::vector<Observation> stations(400);
  for (auto& s : stations) {
    s.x = ux(rng), s.y = uy(rng);
    for (int k = 0; k < g.nz; ++k)
      for (int l = 0; l < g.ny; ++l)
        for (int m = 0; m < g.nx; ++m) {
          const double rho = truth[g.cube_index(m, l, k)];
          if (rho != 0.0)
            s.value +=
                rho * paralelepipedo_grav(s.x, s.y, kStationDepth, g.x_at(m), g.y_at(l), g.z_at(k),
                                          g.x_at(m + 1), g.y_at(l + 1), g.z_at(k + 1));
        }
  }

  std::vector<double> errors;
  const BatchResult result = invert_batch(stations, [&](int, double e) { errors.push_back(e); });
  ASSERT_EQ(errors.size(), std::size_t(kIterations));
  EXPECT_LT(errors.back(), 1e-3 * errors.front());
  int rises = 0;
  for (std::size_t i = 1; i < errors.size(); ++i) rises += errors[i] > errors[i - 1];
  EXPECT_LE(rises, 2);

  EXPECT_GT(correlation(result.density, truth), 0.6);
  // The shallow block is resolved best: its cubes come back close to 300.
  for (int l = 2; l < 4; ++l) EXPECT_NEAR(result.density[g.cube_index(1, l, 0)], 300.0, 45.0);

  double misfit = 0;
  for (std::size_t i = 0; i < stations.size(); ++i)
    misfit += std::pow(result.field[i] - stations[i].value, 2);
  EXPECT_LT(std::sqrt(misfit / double(stations.size())), 0.5);  // mGal, against signals of ~50
}

}  // namespace
