#include "sensitivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "prism_kernel.h"

namespace {

using orvanta::prism::CubeGrid;
using orvanta::prism::fill_sensitivity;
using orvanta::prism::kScaleDesktop;
using orvanta::prism::Station;

std::vector<Station> scattered_stations(const CubeGrid& g, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(g.x0 - 20, g.x0 + g.nx * g.dx + 20);
  std::uniform_real_distribution<double> uy(g.y0 - 20, g.y0 + g.ny * g.dy + 20);
  std::vector<Station> s;
  for (int i = 0; i < n; ++i) s.push_back({ux(rng), uy(rng), -0.0004});
  // Stations on grid nodes, edges and the ground plane, where corner terms are singular.
  s.push_back({g.x0, g.y0, 0.0});
  s.push_back({g.x_at(1), g.y_at(2), g.z_at(0)});
  s.push_back({g.x_at(1) + 0.3, g.y_at(1), -0.5});
  return s;
}

TEST(Sensitivity, EveryCubeMatchesTheSinglePrismKernel) {
  // Lines of 6, 8, 3 and 5 nodes: two, none, three and one of them beyond the last whole vector
  // of four.
  const CubeGrid grids[] = {
      {0, 0, 0, 8, 8, 8, 5, 10, 3},               // the batch program's grid
      {310.5, 4200.25, 0.5, 2, 3, 1.5, 7, 4, 5},  // far from the origin, unequal edges
      {-3, 2, 0, 1.5, 0.5, 2, 2, 3, 2},
      {0, 0, 1, 4, 4, 4, 4, 2, 1},
  };
  for (const CubeGrid& g : grids) {
    const auto stations = scattered_stations(g, 40, 7);
    const std::size_t nc = g.cube_count();
    std::vector<double> out(stations.size() * nc, NAN);
    fill_sensitivity(g, stations, kScaleDesktop, out, nc);
    double largest = 0;
    for (double v : out) largest = std::max(largest, std::abs(v));
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const Station& s = stations[i];
      for (int k = 0; k < g.nz; ++k)
        for (int l = 0; l < g.ny; ++l)
          for (int m = 0; m < g.nx; ++m) {
            const double expected =
                paralelepipedo_grav(s.x, s.y, s.z, g.x_at(m), g.y_at(l), g.z_at(k), g.x_at(m + 1),
                                    g.y_at(l + 1), g.z_at(k + 1));
            ASSERT_NEAR(out[i * nc + g.cube_index(m, l, k)], expected, 1e-11 * largest)
                << "station " << i << " cube " << m << ',' << l << ',' << k;
          }
    }
  }
}

TEST(Sensitivity, ThreadCountDoesNotChangeTheResultAndStrideIsHonoured) {
  const CubeGrid g{0, 0, 0, 8, 8, 8, 5, 10, 3};
  const auto stations = scattered_stations(g, 101, 3);
  const std::size_t nc = g.cube_count(), stride = nc + 2;
  std::vector<double> one(stations.size() * stride, -1.0), two(one);
  fill_sensitivity(g, stations, kScaleDesktop, one, stride, 1);
  fill_sensitivity(g, stations, kScaleDesktop, two, stride, 2);
  EXPECT_EQ(one, two);
  EXPECT_EQ(one[nc], -1.0);  // the gap between rows is not written
  EXPECT_EQ(one[stride + nc + 1], -1.0);
}

}  // namespace

namespace {

using orvanta::prism::NodeAxes;

TEST(Sensitivity, UnevenFacesAndOwnStationDepthsMatchTheSinglePrismKernel) {
  const std::vector<double> x{-2, -0.5, 0, 0.25, 3}, y{5, 5.5, 7.5, 8}, z{0, 0.3, 1, 2.75};
  const NodeAxes axes{x, y, z};
  const std::vector<Station> stations{
      {-1, 6, -0.2}, {0, 5.5, 0.0}, {2.5, 9, -1.5}, {0.25, 7.5, -0.01}, {-30, 40, -0.7}};
  const std::size_t nc = axes.cell_count();
  ASSERT_EQ(nc, 4u * 3u * 3u);
  std::vector<double> rows(stations.size() * nc);
  std::vector<float> rows_float(rows.size());
  fill_sensitivity(axes, stations, kScaleDesktop, std::span<double>(rows), nc, 2);
  fill_sensitivity(axes, stations, kScaleDesktop, std::span<float>(rows_float), nc, 2);
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Station& s = stations[i];
    for (std::size_t k = 0; k + 1 < z.size(); ++k)
      for (std::size_t l = 0; l + 1 < y.size(); ++l)
        for (std::size_t m = 0; m + 1 < x.size(); ++m) {
          const std::size_t c = (k * (y.size() - 1) + l) * (x.size() - 1) + m;
          const double expected =
              paralelepipedo_grav(s.x, s.y, s.z, x[m], y[l], z[k], x[m + 1], y[l + 1], z[k + 1]);
          EXPECT_NEAR(rows[i * nc + c], expected, 1e-11 * std::abs(expected) + 1e-15)
              << "station " << i << " cell " << c;
          // Single precision is the double value rounded once.
          EXPECT_EQ(rows_float[i * nc + c], static_cast<float>(rows[i * nc + c]));
        }
  }
}

}  // namespace

namespace {

// The bits of a row depend on which nodes go through glibc's vector log and atan, and those
// functions are chosen by the processor at load time, so the two programs' rows are held to the
// single-prism kernel within a tolerance rather than to recorded bits: 1e-11 of the row's largest
// value is a thousand times the rounding of the node differences and far below what either
// program prints.
TEST(Sensitivity, CubeGridRowsOfTheDesktopAndBatchProgramsMatchTheSinglePrismKernel) {
  struct Program {
    CubeGrid grid;
    double scale;
    std::vector<Station> stations;
  };
  const double zs = -0.0002, batch_depth = -static_cast<double>(0.0004f);
  const Program programs[] = {
      {{0, 0, 0, 5, 5, 5, 10, 10, 2},
       kScaleDesktop,
       {{12.3, 31.7, zs}, {50, 25, zs}, {-7.5, 61.2, zs}, {25, 25, 0}}},
      {{0, 0, 0, 8, 8, 8, 5, 10, 3},
       orvanta::prism::kScaleBatch,
       {{4.5, 30.1, batch_depth}, {40, 80, batch_depth}, {17, 3, batch_depth}}},
  };
  for (const Program& p : programs) {
    const CubeGrid& g = p.grid;
    const std::size_t nc = g.cube_count();
    std::vector<double> rows(p.stations.size() * nc);
    fill_sensitivity(g, p.stations, p.scale, rows, nc);
    for (std::size_t i = 0; i < p.stations.size(); ++i) {
      const Station& s = p.stations[i];
      const std::span<const double> row(&rows[i * nc], nc);
      double largest = 0;
      for (double v : row) largest = std::max(largest, std::abs(v));
      for (int k = 0; k < g.nz; ++k)
        for (int l = 0; l < g.ny; ++l)
          for (int m = 0; m < g.nx; ++m) {
            const double expected =
                p.scale / kScaleDesktop *
                paralelepipedo_grav(s.x, s.y, s.z, g.x_at(m), g.y_at(l), g.z_at(k), g.x_at(m + 1),
                                    g.y_at(l + 1), g.z_at(k + 1));
            ASSERT_NEAR(row[g.cube_index(m, l, k)], expected, 1e-11 * largest)
                << "scale " << p.scale << " station " << i << " cube " << m << ',' << l << ','
                << k;
          }
    }
  }
}

// Given faces fill the last vector of each line by repeating its last node; float rows go to
// memory four values at a time where aligned and one at a time around them.
TEST(Sensitivity, GivenFacesOfEveryLineLengthMatchTheSinglePrismKernel) {
  const std::vector<double> y{-1, 0.5, 2}, z{0.2, 0.7};
  const std::vector<Station> stations{{0.3, 0.4, -0.1}, {-2, 3, 0.2}, {1.75, 0.5, -0.3}};
  for (std::size_t nx = 1; nx <= 8; ++nx) {
    SCOPED_TRACE(nx);
    std::vector<double> x{-0.5};
    for (std::size_t m = 1; m <= nx; ++m) x.push_back(x.back() + 0.25 * double(m % 3 + 1));
    const NodeAxes axes{x, y, z};
    const std::size_t nc = axes.cell_count(), stride = nc + 1;
    std::vector<double> rows(stations.size() * nc);
    std::vector<float> rows_float(stations.size() * stride + 1, -1.0f);
    fill_sensitivity(axes, stations, kScaleDesktop, std::span<double>(rows), nc);
    // One float past an aligned start, and a stride that moves every row once more.
    fill_sensitivity(axes, stations, kScaleDesktop, std::span<float>(rows_float).subspan(1),
                     stride);
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const Station& s = stations[i];
      const double* row = &rows[i * nc];
      double largest = 0;
      for (std::size_t c = 0; c < nc; ++c) largest = std::max(largest, std::abs(row[c]));
      // One layer of cells in depth, rows of cells along y.
      for (std::size_t l = 0; l + 1 < y.size(); ++l)
        for (std::size_t m = 0; m < nx; ++m) {
          const std::size_t c = l * nx + m;
          const double expected =
              paralelepipedo_grav(s.x, s.y, s.z, x[m], y[l], z[0], x[m + 1], y[l + 1], z[1]);
          EXPECT_NEAR(row[c], expected, 1e-11 * largest) << "station " << i << " cell " << c;
          EXPECT_EQ(rows_float[1 + i * stride + c], static_cast<float>(row[c]));
        }
      EXPECT_EQ(rows_float[1 + i * stride + nc], -1.0f);  // the gap between rows
    }
    EXPECT_EQ(rows_float[0], -1.0f);
  }
}

}  // namespace
