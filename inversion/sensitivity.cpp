#include "inversion/sensitivity.h"

#include "inversion/sensitivity_matrix.h"

namespace orvanta::inversion {

template <typename T>
void DenseRows<T>::multiply(std::span<const double> m, std::span<double> out) const {
  inversion::multiply(g_, m, out, threads_);
}

template <typename T>
void DenseRows<T>::multiply_transposed(std::span<const double> r, std::span<double> out) const {
  inversion::multiply_transposed(g_, r, out, threads_);
}

template class DenseRows<float>;
template class DenseRows<double>;

Sensitivity::Sensitivity(std::unique_ptr<RowStore> rows, std::size_t total_rows, std::size_t cols,
                         const RowShare& share)
    : rows_(std::move(rows)),
      total_rows_(total_rows),
      cols_(cols),
      share_(&share),
      mine_(share.my_rows(total_rows)) {}

void Sensitivity::multiply(std::span<const double> m, std::span<double> out) const {
  rows_->multiply(m, out.subspan(mine_.first, mine_.count));
  share_->gather_rows(out);
}

void Sensitivity::multiply_transposed(std::span<const double> r, std::span<double> out) const {
  rows_->multiply_transposed(r.subspan(mine_.first, mine_.count), out);
  share_->sum(out);
}

}  // namespace orvanta::inversion
