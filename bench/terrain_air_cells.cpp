// How far the gz of a uniform density on the ground cells of a coarse mesh lies from the gz of
// the terrain itself, for the air-cell rule of model/ground_cells.h and its alternatives.
//
// The terrain: over 8 x 8 km, a ridge and a valley running oblique to the mesh axes (30
// degrees), 1.23 km of relief from 0.15 km below the datum to 1.08 km above it, slopes up to
// 37 degrees. The truth is that terrain as flat-topped columns of 12.5 m, each an exact
// prism from its top down to a common base below the lowest ground, so that its gz is exact
// (Plouff 1976); stations stand 1 m above the top of a column, at its centre. Each coarse mesh
// has cubic cells of h km over the same 8 x 8 km, and its column centres fall on fine column
// centres, so that every rule reads the same ground as the truth stands on.
//
// Rules, each from the ground over a coarse column's centre, e:
//   ground  the rule in use: cells whose centre lies at or below e, the top one reaching e
//           (model::ground_cells, inversion::apply_ground on the builder's rows)
//   stairs  the same cells whole: a staircase of layer faces
//   mean    the column from the mean ground over its footprint down
//   below   whole cells lying at or below e (the top face at or below the ground, GRAV3D's)
// Density 2670 kg/m^3 everywhere below the ground; the mass below the base is the same in
// every model and left out. Errors are rule minus truth, in mGal, over a lattice of stations.
//
// Run: build/release/bench/orvanta_terrain_air_cells [fine column width in m, default 12.5]
// With 250 m cells the rule in use lies 2.0 mGal rms from the truth (mean -1.5, largest 4.8),
// the staircase 7.0 (mean -6.2, largest 12.0); with 100 m cells 1.1 against 2.5. The errors
// are negative: ground misplaced either way, above a station or missing below it, lessens gz,
// as every terrain correction says. The truth moves by 0.02 mGal from 50 m columns to 12.5 m.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "inversion/ground_rows.h"
#include "model/ground_cells.h"
#include "prism/prism_corner.h"
#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace {

using orvanta::model::TensorMesh;
using orvanta::prism::corner_term;
using orvanta::prism::kScaleDesktop;

constexpr double kSide = 8.0;             // km
constexpr double kDensity = 2670.0;       // kg/m^3
constexpr double kStationHeight = 0.001;  // km above the ground under the station
constexpr double kStationSpacing = 0.4;   // km, stations from 0.2 to 7.8 km
constexpr double kBase = -1.0;            // km of elevation: below the lowest ground
constexpr double kStrike = std::numbers::pi / 6;

// Elevation in km: a ridge whose height swells along its strike, and a valley beside it.
double terrain(double x, double y) {
  const double across = (x - 4) * std::cos(kStrike) - (y - 4) * std::sin(kStrike);
  const double along = (x - 4) * std::sin(kStrike) + (y - 4) * std::cos(kStrike);
  const double ridge = 0.6 * (1 + 0.3 * std::sin(2 * std::numbers::pi * along / 6)) *
                       std::exp(-std::pow((across + 1.2) / 0.9, 2));
  const double valley = 0.45 * std::exp(-std::pow((across - 1.4) / 0.7, 2));
  return 0.3 + ridge - valley;
}

struct Station {
  double x, y, z;
};

// gz (mGal) of uniform density kDensity in the columns [x_a, x_b] x [y_a, y_b] from depth
// -top to -kBase. Their bases tile one rectangle, whose inner corner terms cancel: the base
// counts once, by that rectangle's four corners.
struct Columns {
  std::vector<double> xa, xb, ya, yb, top;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the rectangle they tile

  double gz(const Station& s) const {
    long double sum = 0;
    for (std::size_t c = 0; c < top.size(); ++c) {
      const double z = -top[c] - s.z;
      const double a = xa[c] - s.x, b = xb[c] - s.x, p = ya[c] - s.y, q = yb[c] - s.y;
      // The top face's corners: + where exactly one coordinate is the upper one.
      sum +=
          corner_term(b, p, z) + corner_term(a, q, z) - corner_term(a, p, z) - corner_term(b, q, z);
    }
    const double z = -kBase - s.z;
    const double a = x0 - s.x, b = x1 - s.x, p = y0 - s.y, q = y1 - s.y;
    sum +=
        corner_term(a, p, z) + corner_term(b, q, z) - corner_term(b, p, z) - corner_term(a, q, z);
    return static_cast<double>(sum) * kScaleDesktop * kDensity;
  }
};

// Fine columns centred on multiples of `width` from 0 to kSide, the outermost halved so that
// they tile [0, kSide] exactly.
Columns fine_columns(double width) {
  const int n = static_cast<int>(std::lround(kSide / width));
  Columns c;
  c.x1 = c.y1 = kSide;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      c.xa.push_back(std::max(0.0, (i - 0.5) * width));
      c.xb.push_back(std::min(kSide, (i + 0.5) * width));
      c.ya.push_back(std::max(0.0, (j - 0.5) * width));
      c.yb.push_back(std::min(kSide, (j + 0.5) * width));
      c.top.push_back(terrain(i * width, j * width));
    }
  return c;
}

// Cubes of h km over the terrain, from a face above its highest ground down to kBase.
TensorMesh coarse_mesh(double h) {
  const double highest = 1.1;  // km, above the ridge's 1.08
  const int n = static_cast<int>(std::lround(kSide / h));
  const int layers = static_cast<int>(std::lround((std::ceil(highest / h) * h - kBase) / h));
  TensorMesh mesh;
  mesh.x0 = mesh.y0 = 0;
  mesh.z0 = -std::ceil(highest / h) * h;
  mesh.dx.assign(std::size_t(n), h);
  mesh.dy.assign(std::size_t(n), h);
  mesh.dz.assign(std::size_t(layers), h);
  return mesh;
}

// One coarse column per mesh column, its top given by `top_of(column, ground over its centre)`.
Columns coarse_columns(const TensorMesh& mesh, const std::vector<double>& elevation,
                       const std::function<double(std::size_t, double)>& top_of) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes();
  Columns c;
  c.x1 = x.back(), c.y1 = y.back();
  for (std::size_t j = 0; j + 1 < y.size(); ++j)
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
      const std::size_t column = j * (x.size() - 1) + i;
      c.xa.push_back(x[i]), c.xb.push_back(x[i + 1]);
      c.ya.push_back(y[j]), c.yb.push_back(y[j + 1]);
      c.top.push_back(top_of(column, elevation[column]));
    }
  return c;
}

// The mean ground over each coarse column: the mean top of the fine columns under its
// footprint, those centred on its faces counting by the half (a quarter at its corners) that
// lies inside.
std::vector<double> mean_ground(const TensorMesh& mesh, double fine) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes();
  const auto index = [&](double v) { return std::lround(v / fine); };
  std::vector<double> out;
  for (std::size_t j = 0; j + 1 < y.size(); ++j)
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
      double sum = 0, area = 0;
      for (long v = index(y[j]); v <= index(y[j + 1]); ++v)
        for (long u = index(x[i]); u <= index(x[i + 1]); ++u) {
          const double w = (u == index(x[i]) || u == index(x[i + 1]) ? 0.5 : 1.0) *
                           (v == index(y[j]) || v == index(y[j + 1]) ? 0.5 : 1.0);
          sum += w * terrain(double(u) * fine, double(v) * fine);
          area += w;
        }
      out.push_back(sum / area);
    }
  return out;
}

struct Errors {
  double mean = 0, rms = 0, largest = 0;
};

Errors errors(const std::vector<double>& model, const std::vector<double>& truth) {
  Errors e;
  for (std::size_t i = 0; i < model.size(); ++i) {
    const double d = model[i] - truth[i];
    e.mean += d, e.rms += d * d, e.largest = std::max(e.largest, std::abs(d));
  }
  e.mean /= double(model.size());
  e.rms = std::sqrt(e.rms / double(model.size()));
  return e;
}

std::vector<double> field(const Columns& columns, const std::vector<Station>& stations) {
  std::vector<double> g(stations.size());
#pragma omp parallel for schedule(dynamic)
  for (long i = 0; i < long(stations.size()); ++i)
    g[std::size_t(i)] = columns.gz(stations[std::size_t(i)]);
  return g;
}

// Seconds spent filling rows and applying the ground to them.
struct BuildTime {
  double fill = 0, ground = 0;
};

// gz of the ground cells as an inversion sees them: the builder's rows over the whole mesh,
// the ground applied, summed; both take blocks of stations, as an inversion's build does.
std::vector<double> field(const TensorMesh& mesh, const orvanta::model::GroundCells& cells,
                          const std::vector<Station>& stations, BuildTime& time) {
  constexpr std::size_t kBlock = 16;
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  const std::size_t n = mesh.cell_count();
  std::vector<double> g, rows(kBlock * n);
  for (std::size_t first = 0; first < stations.size(); first += kBlock) {
    std::vector<orvanta::prism::Station> block;
    for (std::size_t i = first; i < std::min(first + kBlock, stations.size()); ++i)
      block.push_back({stations[i].x, stations[i].y, stations[i].z});
    const double start = omp_get_wtime();
    orvanta::prism::fill_sensitivity({x, y, z}, block, kScaleDesktop, rows, n);
    const double filled = omp_get_wtime();
    orvanta::inversion::apply_ground(mesh, cells, block, kScaleDesktop, rows, n);
    time.fill += filled - start;
    time.ground += omp_get_wtime() - filled;
    for (std::size_t i = 0; i < block.size(); ++i) {
      double sum = 0;
      for (std::size_t c = 0; c < n; ++c) sum += rows[i * n + c];
      g.push_back(sum * kDensity);
    }
  }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  const double fine = (argc > 1 ? std::atof(argv[1]) : 12.5) / 1000;
  std::vector<Station> stations;
  for (double y = 0.2; y < kSide; y += kStationSpacing)
    for (double x = 0.2; x < kSide; x += kStationSpacing) {
      const double u = std::round(x / fine) * fine, v = std::round(y / fine) * fine;
      stations.push_back({u, v, -(terrain(u, v) + kStationHeight)});
    }

  const double start = omp_get_wtime();
  const auto truth = field(fine_columns(fine), stations);
  double low = truth[0], high = truth[0];
  for (double g : truth) low = std::min(low, g), high = std::max(high, g);
  std::printf(
      "%zu stations 1 m above the ground; truth from %.1f m columns in %.0f s: gz of "
      "the ground above the base from %.1f to %.1f mGal\n\n",
      stations.size(), fine * 1000, omp_get_wtime() - start, low, high);
  std::printf("%6s %-7s %10s %10s %10s %18s\n", "cell", "rule", "mean", "rms", "max |e|",
              "stations in cells");

  for (double h : {0.5, 0.25, 0.1}) {
    const TensorMesh mesh = coarse_mesh(h);
    const auto xc = mesh.x_centres(), yc = mesh.y_centres();
    std::vector<double> centre_ground;
    for (double y : yc)
      for (double x : xc) centre_ground.push_back(terrain(x, y));
    const auto z = mesh.z_nodes();
    const auto ground = orvanta::model::ground_cells(mesh, centre_ground);
    const auto staircase_top = [&](std::size_t c, double) {
      return -z[std::size_t(ground.first_ground_layer[c])];
    };
    const auto cut_top = [](std::size_t, double e) { return e; };
    const auto below_top = [&](std::size_t, double e) {
      return -*std::lower_bound(z.begin(), z.end(), -e);
    };

    // Stations inside a ground cell: below the top of their column.
    const auto inside = [&](const Columns& columns) {
      std::size_t n = 0;
      for (const Station& s : stations) {
        const std::size_t i = std::min(std::size_t(s.x / h), xc.size() - 1);
        const std::size_t j = std::min(std::size_t(s.y / h), yc.size() - 1);
        n += s.z > -columns.top[j * xc.size() + i];
      }
      return n;
    };
    BuildTime time;
    const Columns cut = coarse_columns(mesh, centre_ground, cut_top);
    const Columns stairs = coarse_columns(mesh, centre_ground, staircase_top);
    const Columns mean = coarse_columns(mesh, mean_ground(mesh, fine), cut_top);
    const Columns below = coarse_columns(mesh, centre_ground, below_top);
    const struct {
      const char* name;
      std::vector<double> gz;
      std::size_t inside;
    } rules[] = {
        {"ground", field(mesh, ground, stations, time), inside(cut)},
        {"stairs", field(stairs, stations), inside(stairs)},
        {"mean", field(mean, stations), inside(mean)},
        {"below", field(below, stations), inside(below)},
    };
    for (const auto& rule : rules) {
      const Errors e = errors(rule.gz, truth);
      std::printf("%4.0f m %-7s %10.2f %10.2f %10.2f %18zu\n", h * 1000, rule.name, e.mean, e.rms,
                  e.largest, rule.inside);
    }
    std::printf(
        "%4.0f m rows of %zu cells, %.0f %% ground: the ground adds %.1f %% to the "
        "builder's time\n",
        h * 1000, mesh.cell_count(),
        100.0 * double(ground.ground_count) / double(mesh.cell_count()),
        100 * time.ground / time.fill);
  }
}
