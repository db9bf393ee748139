// The desktop relaxation through the residual against the matrix path it replaced, on the
// cases of the engine's tests and on the bundled sample survey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "inversion/relaxation.h"
#include "inversion/residual_relaxation.h"
#include "inversion_test_support.h"
#include "xyz_file.h"

namespace {

using namespace orvanta::gui;
using namespace orvanta::inversion;
using namespace orvanta::gui::testing_support;
using orvanta::prism::CubeGrid;

constexpr double kLambda = 0.012f;

struct PathRun {
  SolveOutcome outcome;
  std::vector<double> errors, x, field;
};

// How far the matrix path may be from exact arithmetic. Each of its sweeps sums a row of A x
// in single precision, nc terms and b: by the standard bound (Higham 2002, ch. 3) the sum
// is off by at most gamma (|A| |x|)_c, gamma = (nc + 1) 2^-24, which moves x_c by at most
// gamma (|A| |x|)_c / A_cc (omega is about 1; storing x_c in single precision is within the
// same bound, as A_cc |x_c| <= (|A| |x|)_c). Successive sweeps add their roundings. The
// residual path sums in double, 2^29 times closer, so the paths may differ by this much.
struct RoundingBound {
  std::vector<double> density;  // per cube
  std::vector<double> field;    // per station: sum_c |G_sc| density_c
  double error = 0;             // of the reported error: gamma || |A| |x| || / nc, per sweep
};

struct MatrixPathRun : PathRun {
  RoundingBound bound;
};

std::vector<double> observations(const TMatrix<double>& d) {
  std::vector<double> obs(d.n_rows);
  for (unsigned s = 0; s < d.n_rows; ++s) obs[s] = d[int(s)][2];
  return obs;
}

Observer recording(std::vector<double>& errors) {
  return [&errors](const IterationReport& r) {
    errors.push_back(r.error);
    return true;
  };
}

RoundingBound rounding_bound(const DenseMatrix<double>& g, const DenseMatrix<double>& a,
                             std::span<const double> x, int sweeps) {
  const std::size_t nc = a.rows();
  const double gamma = double(nc + 1) * std::ldexp(1.0, -24);
  RoundingBound bound{std::vector<double>(nc), std::vector<double>(g.rows()), 0};
  double squares = 0;
  for (std::size_t j = 0; j < nc; ++j) {
    double row = 0;
    for (std::size_t k = 0; k < nc; ++k) row += std::abs(a(j, k) * x[k]);
    bound.density[j] = sweeps * gamma * row / a(j, j);
    squares += row * row;
  }
  bound.error = gamma * std::sqrt(squares) / double(nc);
  for (std::size_t s = 0; s < g.rows(); ++s)
    for (std::size_t j = 0; j < nc; ++j) bound.field[s] += std::abs(g(s, j)) * bound.density[j];
  return bound;
}

MatrixPathRun through_matrix(const TMatrix<double>& d, const CubeGrid& grid, int niter) {
  const std::size_t nc = grid.cube_count();
  DenseMatrix<double> g(d.n_rows, nc), a(nc, nc);
  fill_sensitivity_matrix(d, grid, kDefaultZs, g);
  form_system_matrix(g, kLambda, a);
  const std::vector<double> obs = observations(d);
  std::vector<double> b(nc);
  form_right_hand_side(g, obs, b);
  MatrixPathRun run;
  run.x.assign(nc, start_density(obs));
  run.field.resize(d.n_rows);
  run.outcome = relax(a, b, run.x, niter, recording(run.errors));
  forward_field(g, run.x, run.field);
  run.bound = rounding_bound(g, a, run.x, run.outcome.iterations);
  return run;
}

PathRun through_residual(const TMatrix<double>& d, const CubeGrid& grid, int niter) {
  SensitivityColumns g(d.n_rows, grid.cube_count());
  fill_sensitivity_columns(d, grid, kDefaultZs, g);
  const std::vector<double> obs = observations(d);
  PathRun run;
  run.x.assign(g.cubes(), start_density(obs));
  run.field.resize(d.n_rows);
  run.outcome = relax_through_residual(g, obs, kLambda, run.x, niter, recording(run.errors));
  g.multiply(run.x, run.field);
  return run;
}

void expect_within(const std::vector<double>& got, const std::vector<double>& want,
                   const std::vector<double>& tolerance, const char* what) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(got[i], want[i], tolerance[i]) << what << " " << i;
}

TEST(RelaxationPaths, ResidualSweepsEqualTheMatrixSweepsToRounding) {
  const XyzFile sample = read_xyz_file(ORVANTA_SOURCE_DIR "/data/sample_survey.xyz");
  ASSERT_EQ(sample.error, "");
  const struct {
    const char* what;
    TMatrix<double> d;
    CubeGrid grid;
    int niter;
  } cases[] = {
      {"one station, one cube", stations({{2.5, 1.5, -8.0}}), {0, 0, 0, 5, 5, 5, 1, 1, 1}, 40},
      {"the block survey", block_survey(), kDefaultGrid, 40},
      {"the block survey, 720 sweeps", block_survey(), kDefaultGrid, 720},
      {"zero data", stations({{10, 10, 0}, {30, 20, 0}, {45, 45, 0}}), kDefaultGrid, 40},
      {"a larger second error", rising_error_survey(), {0, 0, 0, 5, 5, 5, 4, 3, 2}, 40},
      {"three stations", stations({{5, 5, 3}, {20, 30, 6}, {40, 12, -2}}), kDefaultGrid, 40},
      {"the sample survey", sample.rows, kDefaultGrid, 40},
      {"the sample survey, 8 sweeps", sample.rows, kDefaultGrid, 8},
      {"the sample survey, 5 x 5 x 2 cubes", sample.rows, {0, 0, 0, 5, 5, 5, 5, 5, 2}, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MatrixPathRun matrix = through_matrix(c.d, c.grid, c.niter);
    const PathRun residual = through_residual(c.d, c.grid, c.niter);
    const double error_tolerance = matrix.outcome.iterations * matrix.bound.error;
    // Once the matrix path's error is down to its rounding, which sweep ends the run is
    // decided by rounding: the residual path, more precise, may go on to its own floor.
    if (matrix.errors.back() <= error_tolerance) {
      EXPECT_LE(residual.errors.back(), error_tolerance);
    } else {
      EXPECT_EQ(residual.outcome.rule, matrix.outcome.rule);
      EXPECT_EQ(residual.outcome.iterations, matrix.outcome.iterations);
    }
    const std::size_t common = std::min(residual.errors.size(), matrix.errors.size());
    for (std::size_t i = 0; i < common; ++i)
      EXPECT_NEAR(residual.errors[i], matrix.errors[i], error_tolerance) << "sweep " << i + 1;
    expect_within(residual.x, matrix.x, matrix.bound.density, "cube");
    expect_within(residual.field, matrix.field, matrix.bound.field, "station");
  }
}

}  // namespace
