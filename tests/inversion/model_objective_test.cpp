#include "inversion/model_objective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "inversion/cell_weights.h"

namespace {

using namespace orvanta;
using inversion::ModelObjective;

// Two cells along x (widths 1 and 3 km), one along y (2 km), two layers (1 and 0.5 km).
const model::TensorMesh kTiny{0, 0, 0, {1, 3}, {2}, {1, 0.5}};

TEST(ModelObjective, TermsOnATinyMeshAreVolumeWeightedDifferencesOverCentreDistances) {
  // Cells: 0 (x 0-1, top), 1 (x 1-4, top), 2 (x 0-1, bottom), 3 (x 1-4, bottom).
  const std::vector<double> m{10, 40, -20, 5}, ref{1, 2, 3, 4}, w{1, 0.5, 0.25, 2};
  const ModelObjective phi(kTiny, w, ref, {2, 3, 5, 7});
  // Smallness: alpha_s V w^2 (m - ref)^2, volumes 2, 6, 1, 3 km^3.
  const double smallness = 2 * (2 * 1 * 81 + 6 * 0.25 * 1444 + 1 * 0.0625 * 529 + 3 * 4 * 1);
  // Along x the centres are 2 km apart, the common face 2 x 1 (top) and 2 x 0.5 (bottom) km^2,
  // the face weight the mean of the two cells' weights.
  const double gx =
      3 * (2 * 2 * 0.5625 * std::pow(30 / 2.0, 2) + 2 * 1 * 1.265625 * std::pow(25 / 2.0, 2));
  // Along depth the centres are 0.75 km apart, the faces 1 x 2 and 3 x 2 km^2.
  const double gz = 7 * (0.75 * 2 * 0.390625 * std::pow(-30 / 0.75, 2) +
                         0.75 * 6 * 1.5625 * std::pow(-35 / 0.75, 2));
  EXPECT_NEAR(phi.term_value(inversion::smallness, m), smallness, 1e-9 * smallness);
  EXPECT_NEAR(phi.term_value(inversion::gradient_x, m), gx, 1e-9 * gx);
  EXPECT_EQ(phi.term_value(inversion::gradient_y, m), 0.0);  // one cell along y
  EXPECT_NEAR(phi.term_value(inversion::gradient_z, m), gz, 1e-9 * gz);
  EXPECT_NEAR(phi.value(m), smallness + gx + gz, 1e-9 * (smallness + gx + gz));
}

TEST(ModelObjective, RefiningTheMeshLeavesPhiMOfASmoothModelUnchanged) {
  // m = 100 + 20 x - 30 z sampled at the centres: its gradient terms integrate a constant
  // squared gradient over the volume between the first and last centres.
  auto phi_of = [](int split) {
    const double h = 1.0 / split;
    model::TensorMesh mesh{0,
                           0,
                           0,
                           std::vector<double>(std::size_t(8 * split), h),
                           std::vector<double>(std::size_t(2 * split), h),
                           std::vector<double>(std::size_t(4 * split), h)};
    const auto xc = mesh.x_centres(), zc = mesh.z_centres();
    std::vector<double> m(mesh.cell_count());
    for (int k = 0; k < mesh.nz(); ++k)
      for (int j = 0; j < mesh.ny(); ++j)
        for (int i = 0; i < mesh.nx(); ++i)
          m[mesh.cell_index(i, j, k)] = 100 + 20 * xc[i] - 30 * zc[k];
    const ModelObjective phi(mesh, std::vector<double>(mesh.cell_count(), 1.0),
                             std::vector<double>(mesh.cell_count(), 0.0), {1, 1, 1, 1});
    return std::array<double, 3>{phi.term_value(inversion::smallness, m),
                                 phi.term_value(inversion::gradient_x, m),
                                 phi.term_value(inversion::gradient_z, m)};
  };
  const auto coarse = phi_of(1), fine = phi_of(4);
  // The smallness is the midpoint rule for the integral of m^2, short of it by
  // V (20^2 h^2 + 30^2 h^2) / 12 for cells of edge h over the volume V = 64 km^3; the gradient
  // terms span the volume between the outermost centres.
  const double integral = coarse[0] + 64 * 1300 / 12.0;
  EXPECT_NEAR(fine[0] + 64 * 1300 / (12.0 * 16), integral, 1e-9 * integral);
  EXPECT_NEAR(fine[1], 400 * 2 * 4 * (8 - 0.25), 1e-9 * fine[1]);
  EXPECT_NEAR(coarse[1], 400 * 2 * 4 * (8 - 1), 1e-9 * coarse[1]);
  EXPECT_NEAR(fine[2], 900 * 8 * 2 * (4 - 0.25), 1e-9 * fine[2]);
}

TEST(ModelObjective, GradientHessianAndDiagonalAreThoseOfTheValue) {
  const model::TensorMesh mesh{0, 0, 0, {1, 2, 1}, {1, 1.5}, {0.5, 1, 2}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> m(mesh.cell_count()), ref(m.size()), w(m.size()), v(m.size());
  for (std::size_t j = 0; j < m.size(); ++j)
    m[j] = 100 * u(rng), ref[j] = 50 * u(rng), w[j] = 1.5 + u(rng), v[j] = u(rng);
  ModelObjective phi(mesh, w, ref, {1, 0.3, 0.7, 2});
  phi.set_irls_weights(inversion::gradient_x, inversion::sparse_norm_weights(
                                                  phi.term_rows(inversion::gradient_x, m), 1, 10));
  std::vector<double> half_gradient(m.size()), hv(m.size());
  phi.add_half_gradient(m, 1, half_gradient);
  phi.add_half_hessian_product(v, 1, hv);
  const auto diagonal = phi.half_hessian_diagonal();
  const double h = 1e-3;
  for (std::size_t j = 0; j < m.size(); ++j) {
    auto plus = m, minus = m;
    plus[j] += h, minus[j] -= h;
    const double derivative = (phi.value(plus) - phi.value(minus)) / (2 * h);
    EXPECT_NEAR(2 * half_gradient[j], derivative, 1e-6 * std::abs(derivative) + 1e-6);
    // A quadratic's second difference is exact.
    const double second = (phi.value(plus) - 2 * phi.value(m) + phi.value(minus)) / (h * h);
    EXPECT_NEAR(2 * diagonal[j], second, 1e-4 * second);
  }
  // The Hessian is the change of the gradient along v.
  std::vector<double> moved = m, moved_gradient(m.size());
  for (std::size_t j = 0; j < m.size(); ++j) moved[j] += v[j];
  phi.add_half_gradient(moved, 1, moved_gradient);
  for (std::size_t j = 0; j < m.size(); ++j)
    EXPECT_NEAR(moved_gradient[j] - half_gradient[j], hv[j], 1e-9 * (1 + std::abs(hv[j])));
}

TEST(SparseNormWeights, ReachTheLpNormAsEpsilonFalls) {
  const std::vector<double> rows{0.0, 0.5, -2.0, 8.0};
  for (double p : {0.0, 1.0, 1.5}) {
    const double eps = 1e-4;
    const auto r = inversion::sparse_norm_weights(rows, p, eps);
    EXPECT_EQ(r[0], 1.0);
    for (std::size_t f = 1; f < rows.size(); ++f)
      EXPECT_NEAR(r[f] * rows[f] * rows[f], std::pow(eps, 2 - p) * std::pow(std::abs(rows[f]), p),
                  1e-6 * std::pow(eps, 2 - p) * std::pow(std::abs(rows[f]), p))
          << "p " << p << " row " << f;
  }
  for (double r : inversion::sparse_norm_weights(rows, 2, 0.1)) EXPECT_EQ(r, 1.0);
}

TEST(CellWeights, DepthWeightFollowsLiAndOldenburgAndSensitivityWeightThePerVolumeKernel) {
  const model::TensorMesh mesh{0, 0, 0, {1, 1}, {1}, {0.5, 1, 2}};
  model::Survey survey;
  survey.stations = {{0.5, 0.5, -0.2, 0, 1}, {1.5, 0.5, -0.4, 0, 1}};  // mean level z = -0.3
  const auto w = inversion::depth_weights(mesh, survey, 2);
  // Centres at 0.25, 1 and 2.5 km; z0 = half the smallest width, 0.25 km.
  const double top = 1 / (0.25 + 0.3 + 0.25);
  EXPECT_DOUBLE_EQ(w[0], 1.0);
  EXPECT_DOUBLE_EQ(w[1], 1.0);
  EXPECT_NEAR(w[2], (1 / (1 + 0.3 + 0.25)) / top, 1e-12);
  EXPECT_NEAR(w[5], (1 / (2.5 + 0.3 + 0.25)) / top, 1e-12);
  const auto w3 = inversion::depth_weights(mesh, survey, 3);
  EXPECT_NEAR(w3[5], std::pow(w[5], 1.5), 1e-12);

  // A kernel falling as V / z^2 per datum gives the same ratios as the depth weight of b = 2.
  const std::vector<double> zc{0.25, 1, 2.5}, volume{0.5, 1, 2};
  std::vector<double> squares;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 2; ++i) squares.push_back(std::pow(volume[k] / (zc[k] * zc[k]), 2));
  const auto ws = inversion::sensitivity_weights(mesh, squares);
  EXPECT_DOUBLE_EQ(ws[0], 1.0);
  EXPECT_NEAR(ws[4], 0.25 / 2.5, 1e-12);
}

}  // namespace
