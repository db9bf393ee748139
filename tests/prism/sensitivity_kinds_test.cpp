// The node-shared builder's rows of every kind of datum against the single-prism kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "prism_gradient.h"
#include "prism_kernel.h"
#include "prism_magnetic.h"
#include "row_kind.h"
#include "sensitivity.h"

namespace {

using namespace orvanta::prism;

// The shortest cell edge of every mesh below, in km.
constexpr double kShortestEdge = 0.25;

// A kind of row, the single-prism value of one of its entries, and the reference table's floor
// for far, tiny values (../shared/data/README.md): 1e-10 of the scale times the shortest edge
// for the attraction, whose node terms carry a length, and of the scale times the magnetisation
// for the others.
struct Kind {
  std::string name;
  RowKind row;
  std::function<double(const Station&, const Box&)> single;
  double floor;
};

std::vector<Kind> every_kind() {
  std::vector<Kind> kinds;
  kinds.push_back({"gz", vertical_attraction_row(kScaleDesktop),
                   [](const Station& s, const Box& b) {
                     return paralelepipedo_grav(s.x, s.y, s.z, b.xa, b.ya, b.za, b.xb, b.yb, b.zb);
                   },
                   1e-10 * kScaleDesktop * kShortestEdge});
  const struct {
    const char* name;
    GradientComponent c;
    double GradientTensor::*member;
  } gradients[] = {{"gxx", GradientComponent::xx, &GradientTensor::xx},
                   {"gxy", GradientComponent::xy, &GradientTensor::xy},
                   {"gxz", GradientComponent::xz, &GradientTensor::xz},
                   {"gyy", GradientComponent::yy, &GradientTensor::yy},
                   {"gyz", GradientComponent::yz, &GradientTensor::yz},
                   {"gzz", GradientComponent::zz, &GradientTensor::zz}};
  for (const auto& g : gradients)
    kinds.push_back({g.name, gravity_gradient_row(g.c),
                     [member = g.member](const Station& s, const Box& b) {
                       return prism_gravity_gradient(s, b).*member;
                     },
                     1e-10 * kGradientScale});
  // A remanent magnetisation in A/m, and the fields induced by a southern-hemisphere field and
  // by one in the magnetic meridian, whose total-field rows need one arctangent fewer.
  const Vector3 remanent{0.3, -0.5, 0.8};
  const Vector3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const char* names[] = {"bx", "by", "bz"};
  for (int a = 0; a < 3; ++a)
    kinds.push_back({names[a], magnetic_row(axes[a], remanent),
                     [remanent, a](const Station& s, const Box& b) {
                       const Vector3 f = prism_magnetic_field(s, b, remanent);
                       return a == 0 ? f.x : a == 1 ? f.y : f.z;
                     },
                     1e-10 * kMagneticScale * std::sqrt(dot(remanent, remanent))});
  for (const auto& [name, inclination, declination] :
       {std::tuple{"tmi, southern field", -62.0, -18.0}, std::tuple{"tmi, meridian", 55.0, 0.0}}) {
    const Vector3 u = field_direction(inclination, declination);
    const Vector3 f{27000 * u.x, 27000 * u.y, 27000 * u.z};
    const Vector3 m = induced_magnetisation(1, f);
    kinds.push_back({name, susceptibility_row(f, f),
                     [f, m](const Station& s, const Box& b) {
                       return total_field_anomaly(prism_magnetic_field(s, b, m), f);
                     },
                     1e-10 * kMagneticScale * std::sqrt(dot(m, m))});
  }
  return kinds;
}

// Rows are held to the single-prism kernels within 1e-11 of the row's largest value, as the
// vertical attraction's are (sensitivity_test.cpp), or the kind's floor where the whole row is
// tiny: glibc's vector log and atan, chosen by the processor, round differently from the
// extended-precision kernels, and a far station's node terms are large beside their
// differences.
void expect_rows_match(const Kind& kind, const NodeAxes& axes,
                       const std::vector<Station>& stations) {
  const std::size_t nx = axes.x.size() - 1, ny = axes.y.size() - 1, nc = axes.cell_count();
  std::vector<double> rows(stations.size() * nc);
  std::vector<float> rows_float(rows.size());
  fill_sensitivity(axes, stations, kind.row, std::span<double>(rows), nc, 2);
  fill_sensitivity(axes, stations, kind.row, std::span<float>(rows_float), nc, 1);
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Station& s = stations[i];
    const double* row = &rows[i * nc];
    double largest = 0;
    for (std::size_t c = 0; c < nc; ++c) largest = std::max(largest, std::abs(row[c]));
    ASSERT_GT(largest, 0.0) << kind.name << " station " << i;
    for (std::size_t c = 0; c < nc; ++c) {
      const std::size_t m = c % nx, l = c / nx % ny, k = c / (nx * ny);
      const double expected = kind.single(
          s, {axes.x[m], axes.y[l], axes.z[k], axes.x[m + 1], axes.y[l + 1], axes.z[k + 1]});
      ASSERT_NEAR(row[c], expected, std::max(1e-11 * largest, kind.floor))
          << kind.name << ": station " << i << " cell " << m << ',' << l << ',' << k;
      ASSERT_EQ(rows_float[i * nc + c], static_cast<float>(row[c])) << kind.name;
    }
  }
}

TEST(SensitivityKinds, UnevenMeshRowsMatchTheSinglePrismKernels) {
  const std::vector<double> x{-2, -0.5, 0, 0.25, 3, 3.5}, y{5, 5.5, 7.5, 8}, z{0, 0.3, 1, 2.75};
  const NodeAxes axes{x, y, z};
  const std::vector<Station> stations{
      {-1, 6, -0.2},     // above
      {0, 5.5, 0.0},     // on a top node
      {0.25, 7.5, 1},    // on a buried node, where eight cells meet
      {-1.2, 7.5, 0.3},  // on an edge between cells
      {1.1, 6.2, 0.0},   // on the top face
      {0.1, 6.6, 1.8},   // inside a cell
      {3.5, 6.1, 2},     // on the mesh's side face
      {-30, 40, -0.7},   // far
      {2.5, 9, -1.5},    // above, beyond the mesh
  };
  for (const Kind& kind : every_kind()) expect_rows_match(kind, axes, stations);
}

// Lines of nodes are filled up to whole vectors by repeating their last node, and the
// attraction's go through hand-made 4-lane calls: lines of every length from 2 to 10 nodes.
TEST(SensitivityKinds, EveryLineLengthMatchesTheSinglePrismKernels) {
  const std::vector<double> y{-1, 0.5, 2}, z{0.2, 0.7, 1.5};
  const std::vector<Station> stations{{0.3, 0.4, -0.1}, {-0.5, 0.5, 0.7}, {1.75, 0.5, -0.3}};
  const auto kinds = every_kind();
  for (std::size_t nx = 1; nx <= 9; ++nx) {
    SCOPED_TRACE(nx);
    std::vector<double> x{-0.5};
    for (std::size_t m = 1; m <= nx; ++m) x.push_back(x.back() + 0.25 * double(m % 3 + 1));
    for (const Kind& kind : kinds) expect_rows_match(kind, {x, y, z}, stations);
  }
}

TEST(SensitivityKinds, ThreadCountDoesNotChangeTheRowsAndStrideIsHonoured) {
  const std::vector<double> x{0, 1, 2.5, 3, 5}, y{0, 2, 3}, z{0, 1, 3};
  const NodeAxes axes{x, y, z};
  std::vector<Station> stations;
  for (int i = 0; i < 23; ++i) stations.push_back({0.37 * i - 2, 0.21 * i - 1, -0.1});
  const std::size_t nc = axes.cell_count(), stride = nc + 2;
  for (const Kind& kind : every_kind()) {
    std::vector<double> one(stations.size() * stride, -1.0), two(one);
    fill_sensitivity(axes, stations, kind.row, std::span<double>(one), stride, 1);
    fill_sensitivity(axes, stations, kind.row, std::span<double>(two), stride, 2);
    EXPECT_EQ(one, two) << kind.name;
    EXPECT_EQ(one[nc], -1.0) << kind.name;  // the gap between rows is not written
    EXPECT_EQ(one[stride + nc + 1], -1.0) << kind.name;
  }
}

}  // namespace
