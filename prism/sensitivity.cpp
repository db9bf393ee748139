#include "sensitivity.h"

#include <omp.h>

#include <vector>

#include "cell_layers.h"
#include "node_layers.h"
#include "tensor_node_layers.h"

namespace orvanta::prism {
namespace {

// Per-thread space for one station's row.
struct RowScratch {
  std::vector<double> layer;  // corner terms of one depth of nodes
  std::vector<double> xy;     // differences along x and y of the depth above, per row of cells
};

// Layers is NodeLayers or TensorNodeLayers: what a kind of datum computes at the nodes.
//
// Corner terms of every node for one station, then the triple forward difference along x, y
// and depth, which is the signed eight-corner sum of each cell. Each depth of nodes is
// differenced as soon as its terms are known, so that they never leave the cache, and its cells
// are written once, into memory brought into the cache while the terms were computed.
template <typename Layers, typename T>
void fill_station_row(Layers& layers, const NodeAxes& axes, const Station& s, double scale, T* row,
                      RowScratch& scratch) {
  const CellLayerShape shape{layers.line_stride(), axes.x.size() - 1, axes.y.size() - 1};
  const std::size_t cells_per_layer = shape.nx * shape.ny;
  layers.set_station(s);
  layers.fill(0, scratch.layer.data());
  first_xy_differences(scratch.layer.data(), shape, scratch.xy.data());
  for (std::size_t k = 1; k < axes.z.size(); ++k) {
    T* cells = row + (k - 1) * cells_per_layer;
    layers.fill(k, scratch.layer.data(), std::as_bytes(std::span(cells, cells_per_layer)));
    cell_layer(scratch.layer.data(), shape, scale, scratch.xy.data(), cells);
  }
}

template <typename Layers, typename T>
void fill_rows(const NodeAxes& axes, const Layers& node_layers, std::span<const Station> stations,
               double scale, std::span<T> out, std::size_t row_stride, int threads) {
  const long n = static_cast<long>(stations.size());
  const int team = threads > 0 ? threads : omp_get_max_threads();
#pragma omp parallel num_threads(team)
  {
    Layers layers = node_layers;
    RowScratch scratch{std::vector<double>(layers.line_stride() * axes.y.size()),
                       std::vector<double>((axes.x.size() - 1) * (axes.y.size() - 1))};
#pragma omp for schedule(static)
    for (long i = 0; i < n; ++i)
      fill_station_row(layers, axes, stations[std::size_t(i)], scale,
                       out.data() + std::size_t(i) * row_stride, scratch);
  }
}

template <typename T>
void fill_kind(const NodeAxes& axes, std::span<const Station> stations, const RowKind& kind,
               std::span<T> out, std::size_t row_stride, int threads) {
  if (const auto* weights = std::get_if<TensorWeights>(&kind.terms))
    fill_rows(axes, TensorNodeLayers(axes, *weights), stations, kind.scale, out, row_stride,
              threads);
  else
    fill_rows(axes, NodeLayers(axes), stations, kind.scale, out, row_stride, threads);
}

std::vector<double> grid_faces(double origin, double width, int count) {
  std::vector<double> faces(std::size_t(count) + 1);
  for (int m = 0; m <= count; ++m) faces[std::size_t(m)] = origin + m * width;
  return faces;
}

}  // namespace

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<double> out, std::size_t row_stride, int threads) {
  fill_kind(nodes, stations, vertical_attraction_row(scale), out, row_stride, threads);
}

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, double scale,
                      std::span<float> out, std::size_t row_stride, int threads) {
  fill_kind(nodes, stations, vertical_attraction_row(scale), out, row_stride, threads);
}

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, const RowKind& kind,
                      std::span<double> out, std::size_t row_stride, int threads) {
  fill_kind(nodes, stations, kind, out, row_stride, threads);
}

void fill_sensitivity(const NodeAxes& nodes, std::span<const Station> stations, const RowKind& kind,
                      std::span<float> out, std::size_t row_stride, int threads) {
  fill_kind(nodes, stations, kind, out, row_stride, threads);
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
