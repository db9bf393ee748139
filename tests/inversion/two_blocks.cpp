#include "two_blocks.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "prism/prism_kernel.h"

namespace orvanta::inversion::testing {
namespace {

// Cells within two cells of the block horizontally, at every depth.
bool near(const Block& b, int i, int j) {
  return i >= b.i0 - 2 && i <= b.i1 + 2 && j >= b.j0 - 2 && j <= b.j1 + 2;
}

bool inside(const Block& b, int i, int j, int k) {
  return i >= b.i0 && i <= b.i1 && j >= b.j0 && j <= b.j1 && k >= b.k0 && k <= b.k1;
}

// Cells count as the block's anomaly from this fraction of the largest density of its sign
// near it: the body an interpreter would outline.
constexpr double kAnomalous = 0.25;

}  // namespace

TwoBlocks two_blocks(const TwoBlocksLayout& layout) {
  TwoBlocks t;
  model::TensorMesh& mesh = t.truth.mesh;
  const int n = layout.cells, q = layout.cells / 4, layers = layout.layers;
  mesh.dx.assign(std::size_t(n), layout.cell);
  mesh.dy.assign(std::size_t(n), layout.cell);
  mesh.dz.assign(std::size_t(layers), layout.cell);
  t.shallow = {q - 1, q + 1, q - 1, q + 1, layers / 8, layers / 4, 300};
  t.deep = {n - q - 2, n - q, n - q - 2, n - q, 3 * layers / 8, 5 * layers / 8, -200};
  t.truth.density.assign(mesh.cell_count(), 0.0);
  for (const Block& b : {t.shallow, t.deep})
    for (int k = b.k0; k <= b.k1; ++k)
      for (int j = b.j0; j <= b.j1; ++j)
        for (int i = b.i0; i <= b.i1; ++i) t.truth.density[mesh.cell_index(i, j, k)] = b.density;

  std::mt19937 rng(layout.seed);
  std::normal_distribution<double> noise(0, layout.sigma);
  const double extent = n * layout.cell, h = layout.cell;
  for (int b = 0; b < layout.stations_y; ++b)
    for (int a = 0; a < layout.stations_x; ++a) {
      model::Station s{(a + 0.5) * extent / layout.stations_x,
                       (b + 0.5) * extent / layout.stations_y, -0.1, 0, layout.sigma};
      // The field of the true blocks, cell by cell through the single-prism kernel.
      for (const Block& blk : {t.shallow, t.deep})
        for (int k = blk.k0; k <= blk.k1; ++k)
          for (int j = blk.j0; j <= blk.j1; ++j)
            for (int i = blk.i0; i <= blk.i1; ++i)
              s.value += blk.density * paralelepipedo_grav(s.x, s.y, s.z, i * h, j * h, k * h,
                                                           (i + 1) * h, (j + 1) * h, (k + 1) * h);
      s.value += noise(rng);
      t.survey.stations.push_back(s);
    }
  return t;
}

TwoBlocks two_blocks(int cells, int layers, double sigma, unsigned seed) {
  return two_blocks(TwoBlocksLayout{cells, layers, 1.0, cells, cells, sigma, seed});
}

Recovered recovered(const model::CubeModel& model, const Block& block) {
  const auto& mesh = model.mesh;
  const auto zc = mesh.z_centres();
  double peak = 0;
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        if (near(block, i, j))
          peak = std::max(peak, model.density[mesh.cell_index(i, j, k)] * block.density);
  double weight = 0, moment = 0, block_sum = 0;
  int block_cells = 0;
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i) {
        const double m = model.density[mesh.cell_index(i, j, k)];
        if (inside(block, i, j, k)) block_sum += m, ++block_cells;
        if (!near(block, i, j) || m * block.density < kAnomalous * peak || !(peak > 0)) continue;
        const double v = std::abs(m) * mesh.dx[std::size_t(i)] * mesh.dy[std::size_t(j)] *
                         mesh.dz[std::size_t(k)];
        weight += v;
        moment += v * zc[std::size_t(k)];
      }
  return {weight > 0 ? moment / weight : NAN, block_sum / block_cells};
}

double true_depth(const model::TensorMesh& mesh, const Block& block) {
  const auto zc = mesh.z_centres();
  return 0.5 * (zc[std::size_t(block.k0)] + zc[std::size_t(block.k1)]);
}

}  // namespace orvanta::inversion::testing
