// The sensitivity as the solvers see it: G m and G^T r over the whole survey, whatever holds
// the rows (a dense matrix, compressed rows) and however many processes share them. G^T G is
// never formed.
//
// Units as in sensitivity_matrix.h: mGal per kg/m^3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "inversion/compensated_sum.h"
#include "inversion/dense_matrix.h"
#include "inversion/row_share.h"

namespace orvanta::inversion {

// The rows one process holds.
class RowStore {
 public:
  virtual ~RowStore() = default;
  virtual std::size_t row_count() const = 0;
  // out (row_count values) = the rows times m (one value per cell).
  virtual void multiply(std::span<const double> m, std::span<double> out) const = 0;
  // acc += the rows transposed times r (row_count values), in the store's own space of one
  // value per cell, which may be the model space or another basis of it.
  virtual void accumulate_transposed(std::span<const double> r, CompensatedVector& acc) const = 0;
  // The model vector of `summed`, a sum of accumulate_transposed results rounded to doubles
  // (it may be overwritten).
  virtual void finish_transposed(std::span<double> summed, std::span<double> out) const = 0;
  virtual std::uint64_t bytes() const = 0;

  // out (one value per cell) = the rows transposed times r.
  void multiply_transposed(std::span<const double> r, std::span<double> out) const;
};

template <typename T>
class DenseRows final : public RowStore {
 public:
  DenseRows(DenseMatrix<T> g, int threads) : g_(std::move(g)), threads_(threads) {}
  std::size_t row_count() const override { return g_.rows(); }
  void multiply(std::span<const double> m, std::span<double> out) const override;
  void accumulate_transposed(std::span<const double> r, CompensatedVector& acc) const override;
  void finish_transposed(std::span<double> summed, std::span<double> out) const override;
  std::uint64_t bytes() const override { return std::uint64_t(g_.rows()) * g_.cols() * sizeof(T); }
  const DenseMatrix<T>& matrix() const { return g_; }

 private:
  DenseMatrix<T> g_;
  int threads_;
};

class Sensitivity {
 public:
  // `rows` holds this process's block of rows_of(total_rows, ...); `share` must outlive this.
  Sensitivity(std::unique_ptr<RowStore> rows, std::size_t total_rows, std::size_t cols,
              const RowShare& share);

  std::size_t rows() const { return total_rows_; }
  std::size_t cols() const { return cols_; }
  const RowStore& local() const { return *rows_; }
  // out = G m, one value per station of the whole survey, on every process.
  void multiply(std::span<const double> m, std::span<double> out) const;
  // out = G^T r, r one value per station of the whole survey.
  void multiply_transposed(std::span<const double> r, std::span<double> out) const;

 private:
  std::unique_ptr<RowStore> rows_;
  std::size_t total_rows_, cols_;
  const RowShare* share_;
  RowRange mine_;
};

}  // namespace orvanta::inversion
