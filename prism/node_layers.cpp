#include "node_layers.h"

#include "vector_math.h"  // before <cmath>, so that log and atan gain their vector variants

#include "corner_term_calls.h"
#include "prism_corner.h"

namespace orvanta::prism {
namespace {

constexpr std::size_t kLanes = 4;

std::size_t whole_vectors(std::size_t nodes) { return (nodes + kLanes - 1) / kLanes * kLanes; }

// Where the 4-lane calls are missing, the loops below give the compiler the choice of vector
// width. The loop over equal faces forms each face inside the loop, as it always has: its
// vector loop takes another shape than the one over given faces, and the shape decides which
// nodes round as vectors.
void fill_node_line(const double* x_nodes, int nx, double xs, double y, double z, double* line) {
#pragma omp simd
  for (int m = 0; m <= nx; ++m) line[m] = corner_term(x_nodes[m] - xs, y, z);
}

void fill_equal_node_line(double x0, double dx, int nx, double xs, double y, double z,
                          double* line) {
#pragma omp simd
  for (int m = 0; m <= nx; ++m) line[m] = corner_term(x0 + m * dx - xs, y, z);
}

}  // namespace

NodeLayers::NodeLayers(const NodeAxes& axes) : NodeLayers(axes, false, 0, 0, true) {}

NodeLayers::NodeLayers(const NodeAxes& axes, double x0, double dx)
    : NodeLayers(axes, true, x0, dx, false) {}

NodeLayers::NodeLayers(const NodeAxes& axes, bool equal_cells, double x0, double dx,
                       bool whole_vectors_only)
    : axes_(axes),
      equal_cells_(equal_cells),
      x0_(x0),
      dx_(dx),
      four_lanes_(four_lane_calls_available()),
      y_(axes.y.size()) {
  const std::size_t nodes = axes.x.size();
  vector_nodes_ = whole_vectors_only ? whole_vectors(nodes) : nodes / kLanes * kLanes;
  x_.resize(four_lanes_ ? whole_vectors(nodes) : nodes);
  xx_.resize(x_.size());
}

void NodeLayers::set_station(const Station& s) {
  station_ = s;
  for (std::size_t l = 0; l < y_.size(); ++l) y_[l] = axes_.y[l] - s.y;
  if (!four_lanes_) return;
  const std::size_t nodes = axes_.x.size();
  for (std::size_t m = 0; m < nodes; ++m)
    x_[m] = equal_cells_ ? x0_ + int(m) * dx_ - s.x : axes_.x[m] - s.x;
  // Lanes beyond the last node repeat it, so that they see an argument like the others.
  for (std::size_t m = nodes; m < x_.size(); ++m) x_[m] = x_[nodes - 1];
  for (std::size_t m = 0; m < x_.size(); ++m) xx_[m] = x_[m] * x_[m];
}

void NodeLayers::fill(std::size_t k, double* layer, std::span<const std::byte> written_next) const {
  const double z = axes_.z[k] - station_.z;
  const std::size_t stride = line_stride();
  if (four_lanes_) {
    corner_terms_four_lanes({x_.data(), xx_.data(), vector_nodes_, y_, z, written_next}, layer,
                            stride);
    const std::size_t nodes = axes_.x.size();
    if (vector_nodes_ < nodes)
      corner_terms_scalar(
          {x_.data() + vector_nodes_, xx_.data() + vector_nodes_, nodes - vector_nodes_, y_, z},
          layer + vector_nodes_, stride);
    return;
  }
  const int nx = static_cast<int>(axes_.x.size()) - 1;
  for (std::size_t l = 0; l < y_.size(); ++l) {
    double* line = layer + l * stride;
    if (equal_cells_)
      fill_equal_node_line(x0_, dx_, nx, station_.x, y_[l], z, line);
    else
      fill_node_line(axes_.x.data(), nx, station_.x, y_[l], z, line);
  }
}

}  // namespace orvanta::prism
