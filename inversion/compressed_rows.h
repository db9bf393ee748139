// Sensitivity rows kept as their largest wavelet coefficients (Li & Oldenburg 2003): each row
// g is divided by the cell weights w first, r_j = g_j / w_j, so that deep cells, whose
// attraction is small but whose densities the weighting lets grow, keep their share of the row;
// r is transformed (wavelet_transform.h) and the smallest coefficients whose squares sum to at
// most accuracy^2 |r|^2 are dropped. Because the transform keeps dot products,
//
//   G m = r . (w m) = (H r) . H (w m),   G^T v = w H^T (sum_i v_i H r_i),
//
// so each product costs one transform of a model vector and one pass over the kept
// coefficients. For any model whose weighted form w m is white noise, the relative rms error of
// G m is at most `accuracy`; smooth models see much less.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "inversion/sensitivity.h"
#include "inversion/wavelet_transform.h"
#include "model/tensor_mesh.h"

namespace orvanta::inversion {

class CompressedRows final : public RowStore {
 public:
  // `cell_weights` holds one positive value per cell.
  CompressedRows(const model::TensorMesh& mesh, std::vector<double> cell_weights, double accuracy,
                 int threads);

  // Compresses `count` exact rows, held one after another in `rows`, and keeps them after the
  // rows already held.
  void append(std::span<const double> rows, std::size_t count);

  std::size_t row_count() const override { return rows_; }
  void multiply(std::span<const double> m, std::span<double> out) const override;
  void accumulate_transposed(std::span<const double> r, CompensatedVector& acc) const override;
  void finish_transposed(std::span<double> summed, std::span<double> out) const override;
  std::uint64_t bytes() const override;
  std::uint64_t kept() const;

 private:
  WaveletTransform transform_;
  std::vector<double> weights_;
  double accuracy_;
  int threads_;
  // The rows of one call of append, each block allocated once at its final size so that the
  // largest store never needs room for a second copy of itself while it grows. Row i of a block
  // holds index/value[starts[i], starts[i + 1]).
  struct Block {
    std::vector<std::uint64_t> starts;
    std::vector<std::uint32_t> index;
    std::vector<float> value;
    std::size_t rows() const { return starts.size() - 1; }
  };
  std::vector<Block> blocks_;
  std::vector<std::size_t> first_row_;  // of each block
  std::size_t rows_ = 0;

  std::size_t cells() const { return weights_.size(); }
};

// The smallest magnitude to keep among `coefficients` so that the squares of those dropped sum
// to at most accuracy^2 times the squares of all: coefficients are grouped by their leading
// bits (a quarter of an octave per group) and whole groups dropped from the smallest up, so the
// error stays within the bound and the work is one pass.
double keep_threshold(std::span<const double> coefficients, double accuracy);

}  // namespace orvanta::inversion
