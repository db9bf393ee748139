#include "sensitivity.h"

#include "vector_math.h"  // before <cmath>, so that log and atan gain their vector variants

#include <omp.h>

#include <vector>

#include "prism_corner.h"

namespace orvanta::prism {
namespace {

// Corner terms of one line of nodes along x, in vector registers where the processor has them.
ORVANTA_VECTOR_CLONES
void fill_node_line(const CubeGrid& g, double xs, double y, double z, double* line) {
#pragma omp simd
  for (int m = 0; m <= g.nx; ++m) line[m] = corner_term(g.x_at(m) - xs, y, z);
}

// Corner terms of every grid node for one station, then the triple forward difference along x,
// y and depth, which is the signed eight-corner sum of each cube. `nodes` is scratch space of
// (nx + 1) * (ny + 1) * (nz + 1) values.
void fill_station_row(const CubeGrid& g, const Station& s, double scale, double* row,
                      std::vector<double>& nodes) {
  const int mx = g.nx + 1, my = g.ny + 1, mz = g.nz + 1;
  for (int k = 0; k < mz; ++k) {
    const double z = g.z_at(k) - s.z;
    for (int l = 0; l < my; ++l) {
      const double y = g.y_at(l) - s.y;
      fill_node_line(g, s.x, y, z, &nodes[(std::size_t(k) * my + l) * mx]);
    }
  }
  // Differences in place: along x the last node of each line is left unused, and so on.
  for (int k = 0; k < mz; ++k)
    for (int l = 0; l < my; ++l) {
      double* line = &nodes[(std::size_t(k) * my + l) * mx];
      for (int m = 0; m < g.nx; ++m) line[m] = line[m + 1] - line[m];
    }
  for (int k = 0; k < mz; ++k)
    for (int l = 0; l < g.ny; ++l) {
      double* lo = &nodes[(std::size_t(k) * my + l) * mx];
      const double* hi = lo + mx;
      for (int m = 0; m < g.nx; ++m) lo[m] = hi[m] - lo[m];
    }
  for (int k = 0; k < g.nz; ++k)
    for (int l = 0; l < g.ny; ++l) {
      const double* lo = &nodes[(std::size_t(k) * my + l) * mx];
      const double* hi = lo + std::size_t(my) * mx;
      double* out = row + g.cube_index(0, l, k);
      for (int m = 0; m < g.nx; ++m) out[m] = (hi[m] - lo[m]) * scale;
    }
}

}  // namespace

void fill_sensitivity(const CubeGrid& grid, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  const std::size_t node_count =
      std::size_t(grid.nx + 1) * std::size_t(grid.ny + 1) * std::size_t(grid.nz + 1);
  const long n = static_cast<long>(stations.size());
  const int team = threads > 0 ? threads : omp_get_max_threads();
#pragma omp parallel num_threads(team)
  {
    std::vector<double> nodes(node_count);
#pragma omp for schedule(static)
    for (long i = 0; i < n; ++i)
      fill_station_row(grid, stations[std::size_t(i)], scale,
                       out.data() + std::size_t(i) * row_stride, nodes);
  }
}

}  // namespace orvanta::prism
