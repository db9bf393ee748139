#include "inversion/sensitivity_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "prism/prism_kernel.h"

namespace {

using namespace orvanta;
using inversion::DenseMatrix;

// Unequal widths on every axis, a mesh off the origin, stations at different heights and one
// on the ground over a cell edge.
model::TensorMesh uneven_mesh() {
  return {-3.5, 10.25, 0.0, {2.0, 1.0, 0.5, 0.5, 1.5}, {1.0, 3.0, 0.75, 2.0}, {0.5, 1.0, 2.5}};
}

model::Survey scattered_survey(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(-6, 4), uy(8, 20), uh(0, 1.2);
  model::Survey s;
  for (int i = 0; i < n; ++i) s.stations.push_back({ux(rng), uy(rng), -uh(rng), 0, 1});
  s.stations.push_back({-1.5, 11.25, 0.0, 0, 1});
  return s;
}

std::vector<double> random_vector(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-300, 300);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// The field of a model, cell by cell through the single-prism kernel.
std::vector<double> kernel_sum(const model::TensorMesh& mesh, const model::Survey& survey,
                               const std::vector<double>& density) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  std::vector<double> out;
  for (const auto& s : survey.stations) {
    double g = 0;
    for (int k = 0; k < mesh.nz(); ++k)
      for (int j = 0; j < mesh.ny(); ++j)
        for (int i = 0; i < mesh.nx(); ++i)
          g += density[mesh.cell_index(i, j, k)] *
               paralelepipedo_grav(s.x, s.y, s.z, x[i], y[j], z[k], x[i + 1], y[j + 1], z[k + 1]);
    out.push_back(g);
  }
  return out;
}

template <typename T>
class SensitivityMatrix : public ::testing::Test {};
using Storages = ::testing::Types<float, double>;
TYPED_TEST_SUITE(SensitivityMatrix, Storages);

TYPED_TEST(SensitivityMatrix, ForwardOfAModelIsTheSumOfTheSinglePrismKernel) {
  const auto mesh = uneven_mesh();
  const auto survey = scattered_survey(30, 4);
  const auto density = random_vector(mesh.cell_count(), 9);
  const auto g = inversion::build_sensitivity<TypeParam>(survey, mesh, 2, {});
  std::vector<double> forward(survey.stations.size());
  inversion::multiply(g, density, forward, 2);
  const auto expected = kernel_sum(mesh, survey, density);
  double largest = 0;
  for (double v : expected) largest = std::max(largest, std::abs(v));
  // Single precision rounds each of the cells' attractions; the sum keeps about 1e-6 of it.
  const double tolerance = (sizeof(TypeParam) == 4 ? 1e-5 : 1e-11) * largest;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(forward[i], expected[i], tolerance) << "station " << i;
}

TYPED_TEST(SensitivityMatrix, ProductsAgreeWithPlainLoopsWhateverTheThreads) {
  // Large enough for the products to run on several threads, with a partial column block.
  const model::TensorMesh mesh{0,
                               0,
                               0,
                               std::vector<double>(67, 1.0),
                               std::vector<double>(40, 1.0),
                               std::vector<double>(3, 1.0)};
  model::Survey survey;
  for (int i = 0; i < 130; ++i) survey.stations.push_back({0.5 * i, 20, -0.1 * (i % 4), 0, 1});
  const auto g = inversion::build_sensitivity<TypeParam>(survey, mesh, 2, {});
  const auto m = random_vector(g.cols(), 1), r = random_vector(g.rows(), 2);
  std::vector<double> gm(g.rows()), gtr(g.cols()), gm1(g.rows()), gtr1(g.cols());
  inversion::multiply(g, m, gm, 2);
  inversion::multiply_transposed(g, r, gtr, 2);
  inversion::multiply(g, m, gm1, 1);
  inversion::multiply_transposed(g, r, gtr1, 1);
  EXPECT_EQ(gm, gm1);
  EXPECT_EQ(gtr, gtr1);
  for (std::size_t i = 0; i < g.rows(); ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < g.cols(); ++j) sum += double(g(i, j)) * m[j];
    EXPECT_NEAR(gm[i], sum, 1e-12 * std::abs(sum) + 1e-12);
  }
  const std::vector<double> twos(g.rows(), 2.0);
  inversion::CompensatedVector column_squares(g.cols());
  inversion::accumulate_column_squares(g, twos, column_squares, 2);
  for (std::size_t j = 0; j < g.cols(); ++j) {
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < g.rows(); ++i) {
      sum += double(g(i, j)) * r[i];
      squares += std::pow(2.0 * double(g(i, j)), 2);
    }
    EXPECT_NEAR(gtr[j], sum, 1e-12 * std::abs(sum) + 1e-12);
    EXPECT_NEAR(column_squares.hi[j] + column_squares.lo[j], squares, 1e-12 * squares);
  }
}

TEST(SensitivityBuild, ReportsProgressUpToEveryStation) {
  const auto mesh = uneven_mesh();
  const auto survey = scattered_survey(200, 5);
  std::vector<std::size_t> done;
  inversion::build_sensitivity<float>(survey, mesh, 2, [&](std::size_t d, std::size_t total) {
    EXPECT_EQ(total, survey.stations.size());
    done.push_back(d);
  });
  ASSERT_GE(done.size(), 2u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), survey.stations.size());
}

}  // namespace
