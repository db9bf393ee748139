#include "sensitivity.h"

#include "vector_math.h"  // before <cmath>, so that log and atan gain their vector variants

#include <omp.h>

#include <vector>

#include "prism_corner.h"

namespace orvanta::prism {
namespace {

// Corner terms of one line of nodes along x, in vector registers where the processor has them.
ORVANTA_VECTOR_CLONES
void fill_node_line(const double* x_nodes, int nx, double xs, double y, double z, double* line) {
#pragma omp simd
  for (int m = 0; m <= nx; ++m) line[m] = corner_term(x_nodes[m] - xs, y, z);
}

// The same for equally spaced nodes, each formed as x0 + m * dx inside the loop: the vector
// loop then takes another shape, and keeping it keeps the equal-cube grids' rows bit for bit.
ORVANTA_VECTOR_CLONES
void fill_equal_node_line(double x0, double dx, int nx, double xs, double y, double z,
                          double* line) {
#pragma omp simd
  for (int m = 0; m <= nx; ++m) line[m] = corner_term(x0 + m * dx - xs, y, z);
}

// Corner terms of every node for one station, then the triple forward difference along x, y
// and depth, which is the signed eight-corner sum of each cell. `line_terms(xs, y, z, line)`
// fills one line of nodes along x; `nodes` is scratch space of one value per node.
template <typename T, typename LineTerms>
void fill_station_row(const NodeAxes& axes, LineTerms line_terms, const Station& s, double scale,
                      T* row, std::vector<double>& nodes) {
  const int mx = static_cast<int>(axes.x.size()), my = static_cast<int>(axes.y.size()),
            mz = static_cast<int>(axes.z.size());
  const int nx = mx - 1, ny = my - 1, nz = mz - 1;
  for (int k = 0; k < mz; ++k) {
    const double z = axes.z[std::size_t(k)] - s.z;
    for (int l = 0; l < my; ++l) {
      const double y = axes.y[std::size_t(l)] - s.y;
      line_terms(s.x, y, z, &nodes[(std::size_t(k) * my + l) * mx]);
    }
  }
  // Differences in place: along x the last node of each line is left unused, and so on.
  for (int k = 0; k < mz; ++k)
    for (int l = 0; l < my; ++l) {
      double* line = &nodes[(std::size_t(k) * my + l) * mx];
      for (int m = 0; m < nx; ++m) line[m] = line[m + 1] - line[m];
    }
  for (int k = 0; k < mz; ++k)
    for (int l = 0; l < ny; ++l) {
      double* lo = &nodes[(std::size_t(k) * my + l) * mx];
      const double* hi = lo + mx;
      for (int m = 0; m < nx; ++m) lo[m] = hi[m] - lo[m];
    }
  for (int k = 0; k < nz; ++k)
    for (int l = 0; l < ny; ++l) {
      const double* lo = &nodes[(std::size_t(k) * my + l) * mx];
      const double* hi = lo + std::size_t(my) * mx;
      T* out = row + (std::size_t(k) * ny + l) * nx;
      for (int m = 0; m < nx; ++m) out[m] = static_cast<T>((hi[m] - lo[m]) * scale);
    }
}

template <typename T, typename LineTerms>
void fill_rows(const NodeAxes& axes, LineTerms line_terms, std::span<const Station> stations,
               double scale, std::span<T> out, std::size_t row_stride, int threads) {
  const std::size_t node_count = axes.x.size() * axes.y.size() * axes.z.size();
  const long n = static_cast<long>(stations.size());
  const int team = threads > 0 ? threads : omp_get_max_threads();
#pragma omp parallel num_threads(team)
  {
    std::vector<double> nodes(node_count);
#pragma omp for schedule(static)
    for (long i = 0; i < n; ++i)
      fill_station_row(axes, line_terms, stations[std::size_t(i)], scale,
                       out.data() + std::size_t(i) * row_stride, nodes);
  }
}

template <typename T>
void fill_mesh_rows(const NodeAxes& axes, std::span<const Station> stations, double scale,
                    std::span<T> out, std::size_t row_stride, int threads) {
  const int nx = static_cast<int>(axes.x.size()) - 1;
  auto line_terms = [&axes, nx](double xs, double y, double z, double* line) {
    fill_node_line(axes.x.data(), nx, xs, y, z, line);
  };
  fill_rows(axes, line_terms, stations, scale, out, row_stride, threads);
}

std::vector<double> grid_faces(double origin, double width, int count) {
  std::vector<double> faces(std::size_t(count) + 1);
  for (int m = 0; m <= count; ++m) faces[std::size_t(m)] = origin + m * width;
  return faces;
}

}  // namespace

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  fill_mesh_rows(nodes, stations, scale, out, row_stride, threads);
}

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<float> out, std::size_t row_stride, int threads) {
  fill_mesh_rows(nodes, stations, scale, out, row_stride, threads);
}

void fill_sensitivity(const CubeGrid& grid, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  const auto x = grid_faces(grid.x0, grid.dx, grid.nx);
  const auto y = grid_faces(grid.y0, grid.dy, grid.ny);
  const auto z = grid_faces(grid.z0, grid.dz, grid.nz);
  auto line_terms = [&grid](double xs, double y_offset, double z_offset, double* line) {
    fill_equal_node_line(grid.x0, grid.dx, grid.nx, xs, y_offset, z_offset, line);
  };
  fill_rows(NodeAxes{x, y, z}, line_terms, stations, scale, out, row_stride, threads);
}

}  // namespace orvanta::prism
