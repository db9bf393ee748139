// Corner terms of the nodes of a mesh, one depth of nodes at a time, seen from one station at
// a time: the part of a sensitivity row that calls log and atan.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sensitivity.h"

namespace orvanta::prism {

class NodeLayers {
 public:
  // Faces given one by one: every node goes through the 4-lane calls, the last ones of a line
  // in a vector filled up by repeating the last node.
  explicit NodeLayers(const NodeAxes& axes);
  // Faces x0 + m * dx of a grid of equal cells, whose rows keep the bits they have always had:
  // the nodes beyond the last whole vector of a line go through the scalar calls.
  NodeLayers(const NodeAxes& axes, double x0, double dx);

  // Values from the start of one line of nodes along x to the start of the next.
  std::size_t line_stride() const { return x_.size(); }

  void set_station(const Station& s);
  // Corner terms of the nodes at depth index k: node (m, l) at layer[l * line_stride() + m].
  // written_next is what the caller writes next, brought into the cache meanwhile.
  void fill(std::size_t k, double* layer, std::span<const std::byte> written_next = {}) const;

 private:
  NodeLayers(const NodeAxes& axes, bool equal_cells, double x0, double dx, bool whole_vectors_only);

  NodeAxes axes_;
  bool equal_cells_;
  double x0_, dx_;
  bool four_lanes_;
  std::size_t vector_nodes_;  // nodes of a line that go through the 4-lane calls
  Station station_;
  std::vector<double> x_, xx_, y_;  // offsets from the station, and squares
};

}  // namespace orvanta::prism
