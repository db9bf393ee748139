// Makes the bundled sample survey: the vertical attraction of a known density model below a
// 40 x 80 km area, at scattered stations 0.4 m above the ground, in km and mGal.
//
// The model, on the batch program's grid of 8 km cubes, in an otherwise empty half-space:
//   +300 kg/m^3 from x 8 to 16, y 16 to 32, depth 0 to 8 km;
//   -200 kg/m^3 from x 24 to 32, y 48 to 64, depth 8 to 16 km.
//
// usage: orvanta_make_sample_survey > data/sample_survey.xyz
#include <cstdint>
#include <cstdio>
#include <random>

#include "batch_inversion.h"
#include "prism_kernel.h"

namespace {

struct Block {
  double xa, ya, za, xb, yb, zb, density;
};

constexpr Block kModel[] = {
    {8, 16, 0, 16, 32, 8, 300.0},
    {24, 48, 8, 32, 64, 16, -200.0},
};
constexpr int kStations = 300;
constexpr std::uint32_t kSeed = 20261216;

// A coordinate uniform in [0, span), rounded to metres, from the generator's raw bits so that
// every standard library produces the same stations.
double coordinate(std::mt19937& rng, double span) {
  const double unit = static_cast<double>(rng()) / 4294967296.0;
  return static_cast<double>(static_cast<long>(unit * span * 1000.0)) / 1000.0;
}

}  // namespace

int main() {
  std::mt19937 rng(kSeed);
  const auto& grid = orvanta::batch::kBatchGrid;
  for (int i = 0; i < kStations; ++i) {
    const double x = coordinate(rng, grid.nx * grid.dx);
    const double y = coordinate(rng, grid.ny * grid.dy);
    const double z = orvanta::batch::kStationDepth;
    double field = 0;
    for (const Block& b : kModel) {
      double unit = 0;
      paralelepipedo_grav(x, y, z, b.xa, b.ya, b.za, b.xb, b.yb, b.zb, unit);
      field += b.density * unit;
    }
    std::printf("%.3f %.3f %.6f\n", x, y, field);
  }
}
