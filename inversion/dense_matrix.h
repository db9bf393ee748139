// The one dense matrix of the inversions: row-major in one block, of double or of float (a
// float sensitivity matrix holds twice the cells in the same memory; products still sum in
// double).
#pragma once

#include <cstddef>
#include <memory>

namespace orvanta::inversion {

template <typename T>
class DenseMatrix {
 public:
  DenseMatrix() = default;
  // Starts uninitialised: whoever fills it writes every element it later reads, and a large
  // matrix is not worth a serial zero fill.
  DenseMatrix(std::size_t rows, std::size_t cols)
      : rows_(rows), cols_(cols), values_(std::make_unique_for_overwrite<T[]>(rows * cols)) {}

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  T* row(std::size_t i) { return values_.get() + i * cols_; }
  const T* row(std::size_t i) const { return values_.get() + i * cols_; }
  T* data() { return values_.get(); }
  const T* data() const { return values_.get(); }
  T& operator()(std::size_t i, std::size_t j) { return values_[i * cols_ + j]; }
  T operator()(std::size_t i, std::size_t j) const { return values_[i * cols_ + j]; }

 private:
  std::size_t rows_ = 0, cols_ = 0;
  std::unique_ptr<T[]> values_;
};

}  // namespace orvanta::inversion
