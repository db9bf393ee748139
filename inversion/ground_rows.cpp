#include "inversion/ground_rows.h"

#include "common/vector_math.h"  // before <cmath>, so that log and atan gain their vector variants

#include <omp.h>

#include <stdexcept>
#include <vector>

#include "prism/prism_corner.h"

namespace orvanta::inversion {
namespace {

// The slab of each column between its top ground cell's layer face and the ground, one array
// per coordinate so that the loop over columns runs in vector registers.
struct Slabs {
  std::vector<double> xa, xb, ya, yb, ground, face;
  std::vector<std::size_t> cell;  // the top ground cell it belongs to

  Slabs(const model::TensorMesh& mesh, const model::GroundCells& cells) {
    const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
    const std::size_t nx = mesh.dx.size(), columns = cells.column_elevation.size();
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t k = std::size_t(cells.first_ground_layer[c]);
      const double top = -cells.column_elevation[c];
      if (top == z[k]) continue;
      xa.push_back(x[c % nx]), xb.push_back(x[c % nx + 1]);
      ya.push_back(y[c / nx]), yb.push_back(y[c / nx + 1]);
      ground.push_back(top), face.push_back(z[k]);
      cell.push_back(k * columns + c);
    }
  }
};

// Each slab's unscaled attraction at the station, from the ground to the face: where the ground
// lies below the face the thickness is negative and the sum changes sign, which is what the top
// ground cell loses.
ORVANTA_VECTOR_CLONES
void slab_sums(const Slabs& s, const prism::Station& at, double* out) {
  const std::size_t n = s.cell.size();
  const double *xa = s.xa.data(), *xb = s.xb.data(), *ya = s.ya.data(), *yb = s.yb.data();
  const double *ground = s.ground.data(), *face = s.face.data();
  using prism::corner_term;
  // prism_corner_sum's eight corners written out, so that the loop has no inner loop.
#pragma omp simd
  for (std::size_t c = 0; c < n; ++c) {
    const double a = xa[c] - at.x, b = xb[c] - at.x, p = ya[c] - at.y, q = yb[c] - at.y;
    const double g = ground[c] - at.z, f = face[c] - at.z;
    out[c] = corner_term(a, p, f) + corner_term(a, q, g) + corner_term(b, p, g) +
             corner_term(b, q, f) - corner_term(a, p, g) - corner_term(a, q, f) -
             corner_term(b, p, f) - corner_term(b, q, g);
  }
}

}  // namespace

void apply_ground(const model::TensorMesh& mesh, const model::GroundCells& cells,
                  std::span<const prism::Station> stations, double scale, std::span<double> rows,
                  std::size_t row_stride, int threads) {
  const std::size_t count = mesh.cell_count();
  if (cells.column_elevation.size() != mesh.dx.size() * mesh.dy.size() ||
      cells.ground.size() != count)
    throw std::invalid_argument("apply_ground: the ground cells belong to another mesh");
  if (!stations.empty() && rows.size() < (stations.size() - 1) * row_stride + count)
    throw std::invalid_argument("apply_ground: fewer rows than stations");
  const Slabs slabs(mesh, cells);

#pragma omp parallel num_threads(threads > 0 ? threads : omp_get_max_threads())
  {
    std::vector<double> sums(slabs.cell.size());
#pragma omp for schedule(static)
    for (long i = 0; i < long(stations.size()); ++i) {
      double* row = rows.data() + std::size_t(i) * row_stride;
      for (std::size_t cell = 0; cell < count; ++cell)
        if (!cells.ground[cell]) row[cell] = 0;
      slab_sums(slabs, stations[std::size_t(i)], sums.data());
      for (std::size_t c = 0; c < sums.size(); ++c) row[slabs.cell[c]] += scale * sums[c];
    }
  }
}

}  // namespace orvanta::inversion
