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

TwoBlocks two_blocks(int cells, int layers, double sigma, unsigned seed) {
  TwoBlocks t;
  model::TensorMesh& mesh = t.truth.mesh;
  mesh.dx.assign(std::size_t(cells), 1.0);
  mesh.dy.assign(std::size_t(cells), 1.0);
  mesh.dz.assign(std::size_t(layers), 1.0);
  const int q = cells / 4;
  t.shallow = {q - 1, q + 1, q - 1, q + 1, 1, 2, 300};
  t.deep = {cells - q - 2, cells - q, cells - q - 2, cells - q, 3, 5, -200};
  t.truth.density.assign(mesh.cell_count(), 0.0);
  for (const Block& b : {t.shallow, t.deep})
    for (int k = b.k0; k <= b.k1; ++k)
      for (int j = b.j0; j <= b.j1; ++j)
        for (int i = b.i0; i <= b.i1; ++i) t.truth.density[mesh.cell_index(i, j, k)] = b.density;

  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, sigma);
  const auto xc = mesh.x_centres(), yc = mesh.y_centres();
  for (double y : yc)
    for (double x : xc) {
      model::Station s{x, y, -0.1, 0, sigma};
      // The field of the true blocks, cell by cell through the single-prism kernel.
      for (const Block& b : {t.shallow, t.deep})
        for (int k = b.k0; k <= b.k1; ++k)
          for (int j = b.j0; j <= b.j1; ++j)
            for (int i = b.i0; i <= b.i1; ++i)
              s.value +=
                  b.density * paralelepipedo_grav(s.x, s.y, s.z, i, j, k, i + 1, j + 1, k + 1);
      s.value += noise(rng);
      t.survey.stations.push_back(s);
    }
  return t;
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
