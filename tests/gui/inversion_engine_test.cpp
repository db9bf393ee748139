// The desktop program's inversion without a display: its phases against the prism kernel, the
// stopping rule and console lines, the model array, a synthetic round trip and the refusals.
#include "inversion_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "inversion/relaxation.h"
#include "inversion/residual_relaxation.h"
#include "inversion_test_support.h"
#include "prism_kernel.h"
#include "test_support.h"

namespace {

using namespace orvanta::gui;
using namespace orvanta::inversion;
using namespace orvanta::gui::testing_support;
using orvanta::prism::CubeGrid;
using orvanta::test::correlation;
using orvanta::test::lines_of;

constexpr double kZs = kDefaultZs;

std::string printed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", double(value));
  return text;
}

TEST(InversionSteps, RelaxationFactorFromTheIterationCount) {
  const struct {
    int niter;
    float omega;
  } cases[] = {{8, 1.0418473f}, {40, 1.0015469f}, {80, 1.0003859f}, {720, 1.0000048f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(relaxation_factor(c.niter), c.omega) << c.niter;
  EXPECT_TRUE(std::isnan(relaxation_factor(3)));
}

TEST(InversionSteps, StartDensityIsTheMidpointOfZeroAndTheDataRange) {
  const struct {
    std::vector<double> obs;
    float start;
  } cases[] = {
      {{4, 1, 3}, 2.0f},      // all positive: half the largest
      {{-4, -1, -6}, -3.0f},  // all negative: half the smallest
      {{-2, 10, 1}, 4.0f},    // mixed: half the sum of the extremes
      {{0.1, 0.3}, 0.15f},    // single-precision midpoint
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(start_density(c.obs), c.start);
}

TEST(InversionSteps, OneStationOneCubeFirstSweepOfBothPaths) {
  const TMatrix<double> d = stations({{2.5, 1.5, 12.0}});
  const CubeGrid grid{0, 0, 0, 5, 5, 5, 1, 1, 1};
  DenseMatrix<double> g(1, 1), a(1, 1);
  fill_sensitivity_matrix(d, grid, kZs, g);
  const double g00 = kernel(d, 0, grid, 0);
  EXPECT_NEAR(g.row(0)[0], g00, 1e-12 * g00);

  const double lambda = 0.012f;
  form_system_matrix(g, lambda, a);
  std::vector<double> obs{12.0}, b(1), x(1, start_density(obs));
  form_right_hand_side(g, obs, b);
  const double A = g00 * g00 + lambda, B = g00 * 12.0, x0 = 6.0;
  EXPECT_NEAR(a.row(0)[0], A, 1e-12 * A);
  EXPECT_NEAR(b[0], B, 1e-12 * B);

  const float omega = relaxation_factor(40);
  relaxation_sweep(a, b, x, omega);
  const double expected = x0 + omega * (B / A - x0);
  EXPECT_NEAR(x[0], expected, 1e-6 * expected);

  // Through the residual the sums stay in double.
  SensitivityColumns columns(1, 1);
  fill_sensitivity_columns(d, grid, kZs, columns);
  std::vector<double> y(1, x0);
  ResidualRelaxation residual(columns, obs, lambda, y);
  EXPECT_NEAR(residual.sweep(omega), std::abs(A * x0 - B), 1e-12 * B);
  EXPECT_NEAR(y[0], expected, 1e-12 * expected);
  EXPECT_NEAR(residual.error(), std::abs(A * expected - B), 1e-12 * B);
}

TEST(InversionEngine, SensitivityMatchesTheKernelWithAxesExchanged) {
  // Stations inside, on a cube edge line and outside the grid.
  const TMatrix<double> d = stations({{2.5, 2.5, 0}, {10, 35, 0}, {47.3, 0.4, 0}, {-8, 61, 0}});
  DenseMatrix<double> g(d.n_rows, kDefaultGrid.cube_count());
  fill_sensitivity_matrix(d, kDefaultGrid, kZs, g);
  // Cubes built from shared grid nodes carry the rounding of the nodes' larger terms.
  double largest = 0;
  for (std::size_t i = 0; i < g.rows() * g.cols(); ++i)
    largest = std::max(largest, std::abs(g.data()[i]));
  for (int s = 0; s < int(d.n_rows); ++s)
    for (std::size_t c = 0; c < g.cols(); ++c)
      ASSERT_NEAR(g.row(std::size_t(s))[c], kernel(d, s, kDefaultGrid, c), 1e-11 * largest)
          << "station " << s << " cube " << c;

  SensitivityColumns columns(d.n_rows, kDefaultGrid.cube_count());
  fill_sensitivity_columns(d, kDefaultGrid, kZs, columns);
  for (std::size_t s = 0; s < g.rows(); ++s)
    for (std::size_t c = 0; c < g.cols(); ++c) ASSERT_EQ(columns.column(c)[s], g(s, c));
}

TEST(InversionEngine, OneStationOneCubeSettlesOnTheNormalEquationSolution) {
  const TMatrix<double> d = stations({{2.5, 1.5, -8.0}});
  std::vector<CubeCorners> Mod;
  int nc = -1;
  TMatrix<double> Ggm;
  const CapturedRun run = run_captured(d, {1, 1, 1, 1, 5, 40, kZs}, Mod, nc, Ggm);
  ASSERT_EQ(run.outcome.refusal, "");
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(run.out, " elementos=1\n");

  const double g = kernel(d, 0, {0, 0, 0, 5, 5, 5, 1, 1, 1}, 0);
  const double solution = g * -8.0 / (g * g + double(0.012f));
  EXPECT_NEAR(Mod[0][0][3], solution, 1e-5 * std::abs(solution));
  for (const auto& corner : Mod[0]) EXPECT_EQ(corner[3], Mod[0][0][3]);
  ASSERT_EQ(Ggm.n_rows, 1u);
  EXPECT_NEAR(Ggm[0][0], g * Mod[0][0][3], 1e-5 * std::abs(Ggm[0][0]));
}

TEST(InversionEngine, DefaultGridRoundTrip) {
  const CubeGrid& grid = kDefaultGrid;
  const std::vector<double> truth = block_model();
  const TMatrix<double> d = block_survey();

  std::vector<CubeCorners> Mod;
  int nc = -1;
  TMatrix<double> Ggm;
  const CapturedRun run = run_captured(d, default_request(int(d.n_rows)), Mod, nc, Ggm);
  ASSERT_EQ(run.outcome.refusal, "");
  ASSERT_EQ(nc, 200);
  EXPECT_EQ(run.out, " elementos=200\n");

  // The error lines count the sweeps; the run ends with the returned error.
  const auto lines = lines_of(run.err);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "numero de datos igual a = 441");
  std::size_t sweeps = 0;
  while (sweeps + 1 < lines.size() && lines[sweeps + 1].starts_with("error en vuelta =")) ++sweeps;
  ASSERT_GE(sweeps, 2u);
  ASSERT_LE(sweeps, 40u);
  EXPECT_EQ(lines[sweeps],
            "error en vuelta =" + std::to_string(sweeps) + " " + printed(run.outcome.error));
  for (std::size_t i = 1; i <= sweeps; ++i)
    EXPECT_TRUE(lines[i].starts_with("error en vuelta =" + std::to_string(i) + " ")) << i;

  // The fitted field is the model's attraction, and fits far better than the start model's.
  std::vector<double> model(nc);
  for (int c = 0; c < nc; ++c) model[std::size_t(c)] = Mod[std::size_t(c)][0][3];
  std::vector<double> obs(d.n_rows);
  for (unsigned s = 0; s < d.n_rows; ++s) obs[s] = d[int(s)][2];
  const double start = start_density(obs);
  double misfit = 0, start_misfit = 0;
  ASSERT_EQ(Ggm.n_rows, d.n_rows);
  for (int s = 0; s < int(d.n_rows); ++s) {
    double field = 0, start_field = 0;
    for (std::size_t c = 0; c < model.size(); ++c) {
      field += model[c] * kernel(d, s, grid, c);
      start_field += start * kernel(d, s, grid, c);
    }
    ASSERT_NEAR(Ggm[s][0], field, 1e-6 * (std::abs(field) + 1)) << s;
    misfit += std::pow(field - d[s][2], 2);
    start_misfit += std::pow(start_field - d[s][2], 2);
  }
  EXPECT_LT(misfit, 0.25 * start_misfit);

  EXPECT_GT(correlation(model, truth), 0.3);
  double block = 0;
  for (int l = 3; l < 6; ++l)
    for (int m = 2; m < 5; ++m) block += model[grid.cube_index(m, l, 0)] / 9;
  EXPECT_NEAR(block, 300.0, 100.0);
}

TEST(InversionEngine, StopsAfterSweepTwoWhenTheErrorDoesNotFall) {
  const struct {
    const char* what;
    TMatrix<double> d;
    InversionRequest request;
    const char* closing;  // start of the closing line, or none
  } cases[] = {
      {"zero data: equal errors", stations({{10, 10, 0}, {30, 20, 0}, {45, 45, 0}}),
       default_request(3), nullptr},
      {"a larger second error",
       rising_error_survey(),
       {7, 4, 3, 2, 5, 40, kZs},
       "cerró vueltas por divergencia del error =2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CubeCorners> Mod;
    int nc = -1;
    TMatrix<double> Ggm;
    const CapturedRun run = run_captured(c.d, c.request, Mod, nc, Ggm);
    ASSERT_EQ(run.outcome.refusal, "");
    const auto lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), c.closing ? 4u : 3u);
    EXPECT_TRUE(lines[2].starts_with("error en vuelta =2 "));
    if (c.closing) {
      EXPECT_EQ(lines[3], c.closing + printed(run.outcome.error));
    }

    // The model keeps the second sweep's update.
    const CubeGrid grid{0, 0, 0, 5, 5, 5, c.request.nx, c.request.ny, c.request.nz};
    SensitivityColumns g(c.d.n_rows, grid.cube_count());
    fill_sensitivity_columns(c.d, grid, kZs, g);
    std::vector<double> obs(c.d.n_rows);
    for (unsigned s = 0; s < c.d.n_rows; ++s) obs[s] = c.d[int(s)][2];
    std::vector<double> x(g.cubes(), start_density(obs));
    ResidualRelaxation relaxation(g, obs, 0.012f, x);
    for (int sweep = 0; sweep < 2; ++sweep) relaxation.sweep(relaxation_factor(40));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(Mod[i][0][3], float(x[i])) << "cube " << i;
    // The exports read the model in full precision, on the same cubes.
    EXPECT_EQ(run.outcome.model.density, x);
    EXPECT_EQ(run.outcome.model.mesh.x_nodes().back(), 5.0 * c.request.nx);
  }
}

TEST(InversionEngine, ModelRecordsGrowAndSmallerRunsLeaveLaterRecordsUntouched) {
  const TMatrix<double> d = stations({{5, 5, 3}, {20, 30, 6}, {40, 12, -2}});
  std::vector<CubeCorners> Mod(120);
  for (auto& cube : Mod)
    for (auto& corner : cube) corner = {-7, -7, -7, -7};
  int nc = -1;
  TMatrix<double> Ggm;
  ASSERT_EQ(run_captured(d, default_request(3), Mod, nc, Ggm).outcome.refusal, "");
  ASSERT_EQ(Mod.size(), 200u);
  const std::vector<CubeCorners> first = Mod;

  ASSERT_EQ(run_captured(d, {3, 5, 5, 2, 5, 40, kZs}, Mod, nc, Ggm).outcome.refusal, "");
  EXPECT_EQ(nc, 50);
  ASSERT_EQ(Mod.size(), 200u);
  // Cube 49 is the last of the small grid: x 20..25, y 20..25, z 5..10.
  EXPECT_EQ(Mod[49][4][0], 25.0f);
  EXPECT_EQ(Mod[49][4][2], 10.0f);
  for (std::size_t c = 50; c < Mod.size(); ++c) ASSERT_EQ(Mod[c], first[c]) << c;
}

TEST(InversionEngine, RefusedRequestsTouchNothing) {
  const TMatrix<double> three = stations({{5, 5, 3}, {20, 30, 6}, {40, 12, -2}});
  const struct {
    const char* what;
    TMatrix<double> d;
    InversionRequest request;
    std::uint64_t memory;
    std::vector<std::string> message_parts;
  } cases[] = {
      {"no observations", TMatrix<double>(), default_request(0), 1ull << 40, {"no hay datos"}},
      {"two columns", TMatrix<double>(3, 2), default_request(3), 1ull << 40, {"faltan datos"}},
      {"no cubes along y",
       three,
       {3, 10, 0, 2, 5, 40, kZs},
       1ull << 40,
       {"no hay grilla para modelo"}},
      {"three sweeps", three, {3, 10, 10, 2, 5, 3, kZs}, 1ull << 40, {"3 iteraciones", "4"}},
      {"more cubes than the model holds",
       three,
       {3, 501, 500, 20, 5, 40, kZs},
       1ull << 40,
       {"5010000 cubos", "5000000"}},
      {"the largest grid of the controls beyond the memory",
       three,
       {3, 500, 500, 20, 1, 40, kZs},
       1ull << 30,
       {"memoria insuficiente: 3 estaciones y 5000000 cubos", "hay 1024.0 MB libres"}},
      {"sensor height of 1e999",
       three,
       {3, 10, 10, 2, 5, 40, -HUGE_VAL},
       1ull << 40,
       {"altura del sensor (Vôo) no es un numero finito"}},
      {"sensor height typed as nan",
       three,
       {3, 10, 10, 2, 5, 40, std::nan("")},
       1ull << 40,
       {"altura del sensor (Vôo) no es un numero finito"}},
      {"sensor height beyond the limit",
       three,
       {3, 10, 10, 2, 5, 40, -1e300},
       1ull << 40,
       {"altura del sensor (Vôo) 1e+300 km fuera del limite de ±1000000 km"}},
      {"one byte short of the run's memory",
       three,
       default_request(3),
       inversion_memory_need(3, 200) - 1,
       {"memoria insuficiente: 3 estaciones y 200 cubos"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CubeCorners> Mod(1);
    for (auto& corner : Mod[0]) corner = {-7, -7, -7, -7};
    const std::vector<CubeCorners> before = Mod;
    int nc = -1;
    TMatrix<double> Ggm;
    const std::string checked = inversion_refusal(c.d, c.request, kModelCapacity, c.memory);
    const CapturedRun run = run_captured(c.d, c.request, Mod, nc, Ggm, c.memory);
    EXPECT_EQ(run.outcome.refusal, checked);
    for (const auto& part : c.message_parts)
      EXPECT_NE(checked.find(part), std::string::npos) << checked;
    EXPECT_EQ(nc, -1);
    EXPECT_EQ(Ggm.n_rows, 0u);
    EXPECT_EQ(Mod, before);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

// What a run needs grows with stations x cubes, with no cubes x cubes matrix: 10,000 x 10,000
// takes G's 800 MB (the matrix path's G^T G took 800 MB more), the blocks G is filled from
// (some 32 MB) and the model's later life, a few kB a cube, which dominates only with a handful
// of stations.
TEST(InversionEngine, MemoryNeedIsTheColumnStoreWithoutACubeSquareMatrix) {
  const struct {
    std::uint64_t nd, nc;
    double low_mb, high_mb;
  } cases[] = {
      {10000, 10000, 800, 870},
      {3, 5000000, 10000, 12000},
  };
  for (const auto& c : cases) {
    const double mb = double(inversion_memory_need(c.nd, c.nc)) * 1e-6;
    EXPECT_GT(mb, c.low_mb) << c.nd << " x " << c.nc;
    EXPECT_LT(mb, c.high_mb) << c.nd << " x " << c.nc;
  }
  std::vector<CubeCorners> Mod;
  int nc = -1;
  TMatrix<double> Ggm;
  const TMatrix<double> three = stations({{5, 5, 3}, {20, 30, 6}, {40, 12, -2}});
  const CapturedRun run =
      run_captured(three, default_request(3), Mod, nc, Ggm, inversion_memory_need(3, 200));
  EXPECT_EQ(run.outcome.refusal, "");
  EXPECT_EQ(nc, 200);
}

// Values far beyond what the station reader lets through overflow the relaxation: the run is
// refused after its sweeps and leaves no model behind.
TEST(InversionEngine, ResultThatIsNotFiniteIsRefused) {
  const TMatrix<double> d = stations({{5, 5, 3e300}, {20, 30, -6e300}, {40, 12, 2e300}});
  std::vector<CubeCorners> Mod(1);
  for (auto& corner : Mod[0]) corner = {-7, -7, -7, -7};
  const std::vector<CubeCorners> before = Mod;
  int nc = -1;
  TMatrix<double> Ggm;
  const CapturedRun run = run_captured(d, default_request(3), Mod, nc, Ggm);
  EXPECT_EQ(run.outcome.refusal,
            "el resultado no es finito (NaN o infinito): no se guarda el modelo");
  EXPECT_EQ(nc, -1);
  EXPECT_EQ(Ggm.n_rows, 0u);
  EXPECT_EQ(Mod, before);
}

}  // namespace
