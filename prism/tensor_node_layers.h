// Node terms of the gradient and magnetic rows (row_kind.h): each node's weighted sum of the
// corner terms of tensor_corner.h, one depth of nodes at a time, seen from one station at a
// time. It offers the builder what NodeLayers offers for the vertical attraction.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "row_kind.h"
#include "sensitivity.h"

namespace orvanta::prism {

class TensorNodeLayers {
 public:
  TensorNodeLayers(const NodeAxes& axes, const TensorWeights& weights);

  // Lines are filled up to whole vectors by repeating their last node, so that every node goes
  // through the vector calls.
  std::size_t line_stride() const { return x_.size(); }

  void set_station(const Station& s);
  // Node terms at depth index k: node (m, l) at layer[l * line_stride() + m]. The builder's
  // hint of what it writes next goes unused: prefetching it a line at a time made no difference
  // that prism_kinds_bench could measure.
  void fill(std::size_t k, double* layer, std::span<const std::byte> written_next = {});

 private:
  NodeAxes axes_;
  // The terms with a weight: the loop that adds one to a line of nodes, and its weight.
  using AddTerm = void (*)(double weight, const double* x, std::size_t n, double y, double z,
                           const double* r, double* line);
  std::vector<std::pair<AddTerm, double>> terms_;
  Station station_;
  std::vector<double> x_, y_;  // offsets from the station
  std::vector<double> r_;      // distances of one line of nodes
};

}  // namespace orvanta::prism
