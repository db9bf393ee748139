#include "inversion/ground_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "model/ground_cells.h"
#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace {

using orvanta::inversion::apply_ground;
using orvanta::model::GroundCells;
using orvanta::model::GroundSurface;
using orvanta::model::TensorMesh;
using orvanta::prism::kScaleDesktop;
using orvanta::prism::Station;

struct Rows {
  std::vector<double> values;
  std::size_t cells = 0;
  const double* row(std::size_t i) const { return values.data() + i * cells; }
};

// The builder's rows over the whole mesh, then the ground applied.
Rows ground_rows(const TensorMesh& mesh, const GroundCells& cells,
                 const std::vector<Station>& stations) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  Rows rows{std::vector<double>(stations.size() * mesh.cell_count(), NAN), mesh.cell_count()};
  orvanta::prism::fill_sensitivity({x, y, z}, stations, kScaleDesktop, rows.values, rows.cells);
  apply_ground(mesh, cells, stations, kScaleDesktop, rows.values, rows.cells);
  return rows;
}

// The attraction of one cell as the ground makes it, by the single-prism kernel: nothing for
// air, the prism from the ground down for the top ground cell of a column, the whole cell below.
double expected_cell(const TensorMesh& mesh, const GroundCells& cells, const Station& s, int i,
                     int j, int k) {
  const std::size_t column = std::size_t(j) * mesh.dx.size() + std::size_t(i);
  if (!cells.ground[mesh.cell_index(i, j, k)]) return 0;
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  const double top =
      k == cells.first_ground_layer[column] ? -cells.column_elevation[column] : z[std::size_t(k)];
  return paralelepipedo_grav(s.x, s.y, s.z, x[std::size_t(i)], y[std::size_t(j)], top,
                             x[std::size_t(i) + 1], y[std::size_t(j) + 1], z[std::size_t(k) + 1]);
}

double terrain(double x, double y) { return 0.2 + 0.25 * std::sin(2 * x) * std::cos(3 * y); }

TEST(GroundRows, ForwardOverGroundCellsIsTheSumOfTheSinglePrismKernel) {
  // Uneven cells from 0.6 km above the datum; the ground rolls from -0.05 to 0.45 km.
  const TensorMesh mesh{
      -1, 2, -0.6, {0.5, 0.3, 0.4, 0.6}, {0.4, 0.5, 0.35}, {0.2, 0.25, 0.3, 0.4, 0.5}};
  std::vector<orvanta::model::GroundPoint> points;
  for (double y = 1.5; y <= 4; y += 0.1)
    for (double x = -1.5; x <= 1.5; x += 0.1) points.push_back({x, y, terrain(x, y)});
  const GroundSurface ground = GroundSurface::triangulated(points, "rolling");
  const GroundCells cells = orvanta::model::ground_cells(mesh, ground);
  const auto xc = mesh.x_centres(), yc = mesh.y_centres();
  const double e11 = cells.column_elevation[1 * 4 + 1];

  const std::vector<Station> stations = {
      {xc[1], yc[1], -e11 - 0.001},                            // 1 m above a cut top
      {xc[1], yc[1], -e11},                                    // on it
      {xc[2], yc[0], -ground.elevation(xc[2], yc[0]) + 0.03},  // 30 m under the ground
      {0.55, 2.3, 0.3},                                        // deep inside a whole cell
      {-0.2, 2.85, -0.2},                                      // on a layer face, between columns
      {2.5, 5.0, -1.0},                                        // off the mesh, above it
  };
  // Stations 1 m above the ground off the column centres, some of them inside the top cell of
  // their column, where the ground over the centre stands higher.
  std::vector<Station> all = stations;
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> ux(-1, 0.8), uy(2, 3.25);
  const auto xn = mesh.x_nodes(), yn = mesh.y_nodes();
  int inside = 0;
  for (int n = 0; n < 20; ++n) {
    const double x = ux(rng), y = uy(rng);
    all.push_back({x, y, -ground.elevation(x, y) - 0.001});
    const auto i = std::size_t(std::upper_bound(xn.begin(), xn.end(), x) - xn.begin()) - 1;
    const auto j = std::size_t(std::upper_bound(yn.begin(), yn.end(), y) - yn.begin()) - 1;
    inside += all.back().z > -cells.column_elevation[j * xc.size() + i];
  }
  ASSERT_GE(inside, 3);

  const Rows rows = ground_rows(mesh, cells, all);
  std::vector<double> density(mesh.cell_count());
  std::uniform_real_distribution<double> rho(-300, 300);
  for (double& d : density) d = rho(rng);  // air cells too: they must add nothing
  for (std::size_t s = 0; s < all.size(); ++s) {
    double largest = 0, forward = 0, expected_forward = 0;
    for (std::size_t c = 0; c < rows.cells; ++c)
      largest = std::max(largest, std::abs(rows.row(s)[c]));
    for (int k = 0; k < mesh.nz(); ++k)
      for (int j = 0; j < mesh.ny(); ++j)
        for (int i = 0; i < mesh.nx(); ++i) {
          const std::size_t c = mesh.cell_index(i, j, k);
          const double expected = expected_cell(mesh, cells, all[s], i, j, k);
          ASSERT_NEAR(rows.row(s)[c], expected, 1e-11 * largest)
              << "station " << s << " cell " << i << ',' << j << ',' << k;
          forward += rows.row(s)[c] * density[c];
          expected_forward += expected * density[c];
        }
    EXPECT_NEAR(forward, expected_forward, 1e-10 * largest * 300 * double(rows.cells)) << s;
  }
}

// The solid angle of a rectangle of half sides a and b seen from a distance d on its axis.
double solid_angle(double a, double b, double d) {
  return 4 * std::atan(a * b / (d * std::sqrt(a * a + b * b + d * d)));
}

TEST(GroundRows, FlatToppedMountainIsOnePrism) {
  // Cubes of 0.25 km from 0.5 km above the datum; the ground is the datum but for a mountain of
  // 1 x 1 km standing 0.4 km high, its top inside the top layer rather than on a face. Rock of
  // 2670 kg/m^3 above the datum, nothing below.
  const TensorMesh mesh{0,
                        0,
                        -0.5,
                        std::vector<double>(16, 0.25),
                        std::vector<double>(16, 0.25),
                        std::vector<double>(6, 0.25)};
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  std::vector<double> elevation;
  for (double y : yc)
    for (double x : xc) elevation.push_back(x > 1 && x < 2 && y > 1.5 && y < 2.5 ? 0.4 : 0.0);
  const GroundCells cells = orvanta::model::ground_cells(mesh, elevation);
  std::vector<double> density(mesh.cell_count(), 0.0);
  for (int k = 0; k < mesh.nz(); ++k)
    for (std::size_t c = 0; c < elevation.size(); ++c)
      if (zc[std::size_t(k)] < 0) density[std::size_t(k) * elevation.size() + c] = 2670;

  const std::vector<Station> stations = {
      {1.5, 2.0, -0.41},   // 10 m above the top, on the axis
      {1.5, 2.0, -0.4},    // on the top
      {1.5, 2.0, -0.2},    // inside the mountain
      {1.0, 1.5, -0.5},    // above a corner
      {2.3, 2.0, -0.001},  // at its foot
      {3.8, 0.2, -0.001},  // far from it
  };
  const Rows rows = ground_rows(mesh, cells, stations);
  for (std::size_t s = 0; s < stations.size(); ++s) {
    double gz = 0;
    for (std::size_t c = 0; c < rows.cells; ++c) gz += rows.row(s)[c] * density[c];
    const Station& p = stations[s];
    EXPECT_NEAR(gz, 2670 * paralelepipedo_grav(p.x, p.y, p.z, 1, 1.5, -0.4, 2, 2.5, 0), 1e-9)
        << "station " << s;
  }

  // On the axis, the prism is a pile of rectangles: gz = G rho * integral of their solid angles
  // over the distance below the station, here by Simpson's rule.
  const int n = 2000;
  const double d0 = 0.01, d1 = 0.41, h = (d1 - d0) / n;
  double sum = solid_angle(0.5, 0.5, d0) + solid_angle(0.5, 0.5, d1);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * solid_angle(0.5, 0.5, d0 + i * h);
  const double quadrature = kScaleDesktop * 2670 * sum * h / 3;
  double gz = 0;
  for (std::size_t c = 0; c < rows.cells; ++c) gz += rows.row(0)[c] * density[c];
  EXPECT_NEAR(gz, quadrature, 1e-9 * quadrature);
  // Within the Bouguer plate of 0.4 km, 2 pi G rho h = 44.8 mGal, and above half of it.
  EXPECT_GT(gz, 22.4);
  EXPECT_LT(gz, 44.8);
}

}  // namespace
