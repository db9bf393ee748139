#include "tensor_node_layers.h"

#include "common/vector_math.h"  // before <cmath>, so that log and atan gain their vector variants

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "tensor_corner.h"

namespace orvanta::prism {
namespace {

constexpr int kArctangents = 3;  // atan_x, atan_y, atan_z come first in TensorTerm

// The node loops are built for AVX-512 too: with glibc's 8-lane log and atan a row of one
// gradient component or of a total-field anomaly takes about 0.6 of the time the 4-lane calls
// take (prism_kinds_bench, AMD EPYC). Lines are filled up to whole vectors of eight.
#if ORVANTA_VECTOR_MATH
#define ORVANTA_NODE_LOOP_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ORVANTA_NODE_LOOP_CLONES
#endif
constexpr std::size_t kLanes = 8;

// The three arctangents of a node add up to its octant angle (tensor_corner.h), so the same
// datum can be written with c added to each arctangent's weight and c taken from the octant's.
// Of the choices of c that cancel one of them, the one that leaves the fewest arctangents saves
// a vector call per node for each one left out.
TensorWeights fewest_arctangents(TensorWeights w) {
  const auto arctangents_left = [&](double c) {
    return int(
        std::count_if(w.begin(), w.begin() + kArctangents, [c](double a) { return a + c != 0; }));
  };
  double best = 0;
  for (int i = 0; i < kArctangents; ++i)
    if (arctangents_left(-w[std::size_t(i)]) < arctangents_left(best)) best = -w[std::size_t(i)];
  for (int i = 0; i < kArctangents; ++i) w[std::size_t(i)] += best;
  w[std::size_t(TensorTerm::octant)] -= best;
  return w;
}

ORVANTA_NODE_LOOP_CLONES void line_distances(const double* x, std::size_t n, double y, double z,
                                             double* r) {
  const double yy_zz = y * y + z * z;
  for (std::size_t m = 0; m < n; ++m) r[m] = std::sqrt(x[m] * x[m] + yy_zz);
}

template <TensorTerm kTerm>
ORVANTA_NODE_LOOP_CLONES void add_term(double weight, const double* x, std::size_t n, double y,
                                       double z, const double* r, double* line) {
  for (std::size_t m = 0; m < n; ++m) line[m] += weight * tensor_term<kTerm>(x[m], y, z, r[m]);
}

template <std::size_t... kTerms>
constexpr auto add_term_table(std::index_sequence<kTerms...>) {
  return std::array{&add_term<TensorTerm(kTerms)>...};
}

// add_term of each TensorTerm, by its index.
constexpr auto kAddTerm = add_term_table(std::make_index_sequence<kTensorTerms>{});

}  // namespace

TensorNodeLayers::TensorNodeLayers(const NodeAxes& axes, const TensorWeights& weights)
    : axes_(axes),
      x_((axes.x.size() + kLanes - 1) / kLanes * kLanes),
      y_(axes.y.size()),
      r_(x_.size()) {
  const TensorWeights w = fewest_arctangents(weights);
  for (int t = 0; t < kTensorTerms; ++t)
    if (w[std::size_t(t)] != 0) terms_.emplace_back(kAddTerm[std::size_t(t)], w[std::size_t(t)]);
}

void TensorNodeLayers::set_station(const Station& s) {
  station_ = s;
  const std::size_t nodes = axes_.x.size();
  for (std::size_t m = 0; m < x_.size(); ++m) x_[m] = axes_.x[std::min(m, nodes - 1)] - s.x;
  for (std::size_t l = 0; l < y_.size(); ++l) y_[l] = axes_.y[l] - s.y;
}

void TensorNodeLayers::fill(std::size_t k, double* layer, std::span<const std::byte>) {
  const double z = axes_.z[k] - station_.z;
  const std::size_t n = x_.size();
  for (std::size_t l = 0; l < y_.size(); ++l) {
    double* line = layer + l * line_stride();
    line_distances(x_.data(), n, y_[l], z, r_.data());
    std::fill(line, line + n, 0.0);
    for (const auto& [add, weight] : terms_) add(weight, x_.data(), n, y_[l], z, r_.data(), line);
  }
}

}  // namespace orvanta::prism
