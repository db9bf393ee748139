// Corner terms (prism_corner.h) of many nodes, with a chosen implementation of log and atan.
// glibc's vector functions and its scalar ones round differently in the last place, so which
// call computes which node decides the bits of a sensitivity row; these functions fix it.
#pragma once

#include <cstddef>
#include <span>

namespace orvanta::prism {

// The nodes of one depth of a mesh seen from a station: lines along x at offsets y[l] from it,
// all at offset z; x[m] are the offsets along every line and xx[m] = x[m] * x[m].
struct NodeLayer {
  const double* x;
  const double* xx;
  std::size_t nodes;  // per line
  std::span<const double> y;
  double z;
  // Memory the caller writes next: while the terms are computed it is brought into the cache a
  // line at a time, so that the writes neither wait for it nor come in one burst.
  std::span<const std::byte> written_next = {};
};

// True where glibc's 4-lane vector log and atan are linked and the processor runs AVX2.
bool four_lane_calls_available();

// terms[l * stride + m] = corner_term(x[m], y[l], z) for m < layer.nodes, a multiple of four,
// through glibc's 4-lane vector log and atan. Only where four_lane_calls_available().
void corner_terms_four_lanes(const NodeLayer& layer, double* terms, std::size_t stride);

// The same through the scalar log and atan, node by node, for any number of nodes.
void corner_terms_scalar(const NodeLayer& layer, double* terms, std::size_t stride);

}  // namespace orvanta::prism
