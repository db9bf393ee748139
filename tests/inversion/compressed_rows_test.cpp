#include "inversion/compressed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "inversion/cell_weights.h"
#include "inversion/sensitivity_build.h"
#include "inversion/sensitivity_matrix.h"
#include "inversion/wavelet_transform.h"

namespace {

using namespace orvanta;
using namespace orvanta::inversion;

std::vector<double> gaussian_vector(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal;
  std::vector<double> v(n);
  for (double& x : v) x = normal(rng);
  return v;
}

double dot(std::span<const double> a, std::span<const double> b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

double relative_rms(std::span<const double> a, std::span<const double> b) {
  double d = 0, r = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]), r += b[i] * b[i];
  return std::sqrt(d / r);
}

TEST(WaveletTransform, IsOrthonormalForAnyShape) {
  struct Shape {
    std::size_t nx, ny, nz;
  };
  for (const Shape s : {Shape{1, 1, 1}, Shape{2, 1, 1}, Shape{1, 7, 1}, Shape{5, 3, 7},
                        Shape{8, 8, 8}, Shape{13, 1, 4}, Shape{33, 17, 9}}) {
    const WaveletTransform h(s.nx, s.ny, s.nz);
    const std::size_t n = h.size();
    const auto u = gaussian_vector(n, 1), v = gaussian_vector(n, 2);
    auto hu = u, hv = v;
    std::vector<double> scratch(n);
    h.forward(hu, scratch);
    h.forward(hv, scratch);
    // Dot products kept: the transform is a rotation.
    const double tolerance = 1e-12 * double(n);
    EXPECT_NEAR(dot(hu, hv), dot(u, v), tolerance) << s.nx << 'x' << s.ny << 'x' << s.nz;
    EXPECT_NEAR(dot(hu, hu), dot(u, u), tolerance);
    h.inverse(hu, scratch);
    for (std::size_t j = 0; j < n; ++j) ASSERT_NEAR(hu[j], u[j], 1e-13);
  }
}

TEST(WaveletTransform, ConstantOnPowersOfTwoIsOneCoefficient) {
  const WaveletTransform h(4, 8, 2);
  std::vector<double> v(h.size(), 3.0), scratch(h.size());
  h.forward(v, scratch);
  EXPECT_NEAR(v[0], 3.0 * std::sqrt(64.0), 1e-12);
  for (std::size_t j = 1; j < v.size(); ++j) ASSERT_NEAR(v[j], 0.0, 1e-12);
}

TEST(KeepThreshold, DropsAtMostTheAllowedEnergy) {
  std::mt19937 rng(5);
  std::lognormal_distribution<double> spread(0, 4);
  std::vector<double> c(5000);
  for (double& x : c) x = (rng() % 2 ? 1 : -1) * spread(rng);
  c[17] = 0;
  double total = 0;
  for (double x : c) total += x * x;
  for (double accuracy : {1e-6, 1e-3, 0.05, 0.3}) {
    const double t = keep_threshold(c, accuracy);
    double dropped = 0;
    std::size_t kept = 0;
    for (double x : c) (std::abs(x) >= t ? ++kept : (dropped += x * x, kept));
    EXPECT_LE(dropped, accuracy * accuracy * total) << accuracy;
    // A quarter-octave group is the coarsest step, so not far below the allowance either.
    EXPECT_GT(kept, 0u);
    if (accuracy >= 0.05) {
      EXPECT_LT(kept, c.size() / 2) << accuracy;
    }
  }
  const double every_non_zero = keep_threshold(c, 0);
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [&](double x) { return std::abs(x) >= every_non_zero; }),
            long(c.size()) - 1);
  const std::vector<double> zeros(10, 0.0);
  EXPECT_TRUE(std::isinf(keep_threshold(zeros, 0.1)));
}

// 60 stations over a padded mesh of uneven cells: rows as a real survey has them.
struct Case {
  model::Survey survey;
  model::TensorMesh mesh;
  std::vector<double> weights;
  DenseMatrix<double> g;
};

const Case& survey_case() {
  static const Case c = [] {
    Case k;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> ux(0, 10), uy(0, 8), uh(0, 0.1);
    for (int i = 0; i < 60; ++i) k.survey.stations.push_back({ux(rng), uy(rng), -uh(rng), 0, 0.1});
    k.mesh = model::padded_mesh(0, 10, 0, 8, {0.5, 4, 4, 1.3});
    k.weights = depth_weights(k.mesh, k.survey, 2);
    k.g = inversion::build_sensitivity<double>(k.survey, k.mesh, 2, {});
    return k;
  }();
  return c;
}

TEST(CompressedRows, ProductsAreWithinTheAccuracyAndAdjoint) {
  const Case& c = survey_case();
  const std::size_t rows = c.g.rows(), cells = c.g.cols();
  for (double accuracy : {0.01, 0.05, 0.2}) {
    CompressedRows compressed(c.mesh, c.weights, accuracy, 2);
    compressed.append(std::span(c.g.data(), rows * cells), rows / 2);
    compressed.append(std::span(c.g.row(rows / 2), (rows - rows / 2) * cells), rows - rows / 2);
    ASSERT_EQ(compressed.row_count(), rows);
    EXPECT_LT(compressed.kept(), rows * cells / 2) << accuracy;

    // Each row as stored, G_c^T e_i, against the exact row, in the weighted space g / w where
    // the bound holds: then any model white in m w sees at most `accuracy` on average.
    std::vector<double> unit(rows, 0.0), stored(cells);
    for (std::size_t i = 0; i < rows; ++i) {
      unit[i] = 1;
      compressed.multiply_transposed(unit, stored);
      unit[i] = 0;
      double error = 0, norm = 0;
      for (std::size_t j = 0; j < cells; ++j) {
        const double exact = c.g(i, j) / c.weights[j];
        error += std::pow(stored[j] / c.weights[j] - exact, 2);
        norm += exact * exact;
      }
      ASSERT_LE(std::sqrt(error), accuracy * std::sqrt(norm) * (1 + 1e-6)) << accuracy << ' ' << i;
    }

    // (G m) . r = m . (G^T r) for the compressed operator too.
    const auto m = gaussian_vector(cells, 7), r = gaussian_vector(rows, 8);
    std::vector<double> gm(rows), gtr(cells);
    compressed.multiply(m, gm);
    compressed.multiply_transposed(r, gtr);
    EXPECT_NEAR(dot(gm, r), dot(m, gtr), 1e-10 * std::abs(dot(gm, r)));
  }
}

// The field of a compact body sees less than the row error: its model is not white noise.
TEST(CompressedRows, BuriedBlockIsPredictedWithinHalfAPercent) {
  const Case& c = survey_case();
  CompressedRows compressed(c.mesh, c.weights, kDefaultAccuracy, 2);
  compressed.append(std::span(c.g.data(), c.g.rows() * c.g.cols()), c.g.rows());
  // A buried block of 300 kg/m^3.
  std::vector<double> m(c.mesh.cell_count(), 0.0);
  const auto xc = c.mesh.x_centres(), yc = c.mesh.y_centres(), zc = c.mesh.z_centres();
  for (int k = 0; k < c.mesh.nz(); ++k)
    for (int j = 0; j < c.mesh.ny(); ++j)
      for (int i = 0; i < c.mesh.nx(); ++i)
        if (std::abs(xc[i] - 5) < 1.5 && std::abs(yc[j] - 4) < 1 && zc[k] > 0.5 && zc[k] < 2)
          m[c.mesh.cell_index(i, j, k)] = 300;
  std::vector<double> exact(c.g.rows()), approx(c.g.rows());
  multiply(c.g, m, exact, 1);
  compressed.multiply(m, approx);
  EXPECT_LT(relative_rms(approx, exact), 0.005);
  EXPECT_LT(relative_rms(exact_forward(c.survey, c.mesh, m, 2, SingleProcess()), exact), 1e-14);
}

TEST(RowShare, RowsAreSharedInOrderWithoutGaps) {
  for (std::size_t rows : {0u, 1u, 7u, 10000u})
    for (int size : {1, 2, 3, 8}) {
      std::size_t next = 0, smallest = rows, largest = 0;
      for (int rank = 0; rank < size; ++rank) {
        const RowRange r = rows_of(rows, rank, size);
        EXPECT_EQ(r.first, next);
        next += r.count;
        smallest = std::min(smallest, r.count), largest = std::max(largest, r.count);
      }
      EXPECT_EQ(next, rows);
      EXPECT_LE(largest - smallest, 1u);
    }
}

TEST(CompressedBytes, EstimateFromSampledRowsIsCloseToTheBuild) {
  const Case& c = survey_case();
  CompressedRows all(c.mesh, c.weights, kDefaultAccuracy, 2);
  all.append(std::span(c.g.data(), c.g.rows() * c.g.cols()), c.g.rows());
  const auto estimate =
      estimate_compressed_bytes(c.survey, c.mesh, c.weights, kDefaultAccuracy, 12, 2);
  EXPECT_NEAR(double(estimate), double(all.bytes()), 0.25 * double(all.bytes()));
}

}  // namespace
