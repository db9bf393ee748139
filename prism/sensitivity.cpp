#include "sensitivity.h"

#include "vector_math.h"

#include <omp.h>

#include <vector>

#include "node_layers.h"

namespace orvanta::prism {
namespace {

// One row of cells from the corner terms of the two lines of nodes below and above it (lo, hi)
// at the present depth: the differences along x and then y, less those of the depth above
// (xy, which receives the present ones), give the cells' signed eight-corner sums. The order of
// the subtractions is that of differencing all nodes along x, then y, then depth.
template <typename T>
ORVANTA_VECTOR_CLONES void cell_row(const double* lo, const double* hi, std::size_t nx,
                                    double scale, double* xy, T* out) {
  for (std::size_t m = 0; m < nx; ++m) {
    const double d = (hi[m + 1] - hi[m]) - (lo[m + 1] - lo[m]);
    out[m] = static_cast<T>((d - xy[m]) * scale);
    xy[m] = d;
  }
}

// The same for the first depth of nodes, above which there are no cells.
ORVANTA_VECTOR_CLONES void first_xy_differences(const double* lo, const double* hi, std::size_t nx,
                                                double* xy) {
  for (std::size_t m = 0; m < nx; ++m) xy[m] = (hi[m + 1] - hi[m]) - (lo[m + 1] - lo[m]);
}

// Per-thread space for one station's row.
struct RowScratch {
  std::vector<double> layer;  // corner terms of one depth of nodes
  std::vector<double> xy;     // differences along x and y of the depth above, per row of cells
};

// Corner terms of every node for one station, then the triple forward difference along x, y
// and depth, which is the signed eight-corner sum of each cell. Each depth of nodes is
// differenced as soon as its terms are known, so that they never leave the cache.
template <typename T>
void fill_station_row(NodeLayers& layers, const NodeAxes& axes, const Station& s, double scale,
                      T* row, RowScratch& scratch) {
  const std::size_t nx = axes.x.size() - 1, ny = axes.y.size() - 1, nz = axes.z.size() - 1;
  const std::size_t stride = layers.line_stride();
  layers.set_station(s);
  for (std::size_t k = 0; k <= nz; ++k) {
    layers.fill(k, scratch.layer.data());
    for (std::size_t l = 0; l < ny; ++l) {
      const double* lo = scratch.layer.data() + l * stride;
      double* xy = scratch.xy.data() + l * nx;
      if (k == 0)
        first_xy_differences(lo, lo + stride, nx, xy);
      else
        cell_row(lo, lo + stride, nx, scale, xy, row + ((k - 1) * ny + l) * nx);
    }
  }
}

template <typename T>
void fill_rows(const NodeAxes& axes, const NodeLayers& node_layers,
               std::span<const Station> stations, double scale, std::span<T> out,
               std::size_t row_stride, int threads) {
  const long n = static_cast<long>(stations.size());
  const int team = threads > 0 ? threads : omp_get_max_threads();
#pragma omp parallel num_threads(team)
  {
    NodeLayers layers = node_layers;
    RowScratch scratch{std::vector<double>(layers.line_stride() * axes.y.size()),
                       std::vector<double>((axes.x.size() - 1) * (axes.y.size() - 1))};
#pragma omp for schedule(static)
    for (long i = 0; i < n; ++i)
      fill_station_row(layers, axes, stations[std::size_t(i)], scale,
                       out.data() + std::size_t(i) * row_stride, scratch);
  }
}

std::vector<double> grid_faces(double origin, double width, int count) {
  std::vector<double> faces(std::size_t(count) + 1);
  for (int m = 0; m <= count; ++m) faces[std::size_t(m)] = origin + m * width;
  return faces;
}

}  // namespace

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  fill_rows(nodes, NodeLayers(nodes), stations, scale, out, row_stride, threads);
}

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<float> out, std::size_t row_stride, int threads) {
  fill_rows(nodes, NodeLayers(nodes), stations, scale, out, row_stride, threads);
}

void fill_sensitivity(const CubeGrid& grid, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  const auto x = grid_faces(grid.x0, grid.dx, grid.nx);
  const auto y = grid_faces(grid.y0, grid.dy, grid.ny);
  const auto z = grid_faces(grid.z0, grid.dz, grid.nz);
  const NodeAxes axes{x, y, z};
  fill_rows(axes, NodeLayers(axes, grid.x0, grid.dx), stations, scale, out, row_stride, threads);
}

}  // namespace orvanta::prism
