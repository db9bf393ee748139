/*
 * Forms G m and G^T r from the rows each process holds. The forward product fills this process's
 * block of the output and then gathers the others. The transposed product stays in compensated
 * pairs until the sum over the processes is done; only then is it rounded and handed to the store
 * to become a model vector.
 */
#include "inversion/sensitivity.h"

#include <algorithm>

#include "inversion/sensitivity_matrix.h"

namespace orvanta::inversion {

template <typename T>
void DenseRows<T>::multiply(std::span<const double> m, std::span<double> out) const {
  // The qualifier is needed: inside the class, the member of the same name hides the free
  // function.
  inversion::multiply(g_, m, out, threads_);
}

void RowStore::multiply_transposed(std::span<const double> r, std::span<double> out) const {
  CompensatedVector acc(out.size());
  accumulate_transposed(r, acc);
  acc.round_into(out);
  finish_transposed(out, out);
}

template <typename T>
void DenseRows<T>::accumulate_transposed(std::span<const double> r, CompensatedVector& acc) const {
  inversion::accumulate_transposed(g_, r, acc, threads_);
}

template <typename T>
void DenseRows<T>::finish_transposed(std::span<double> summed, std::span<double> out) const {
  // The callers above and below pass one span as both arguments, which leaves nothing to copy.
  if (summed.data() != out.data()) std::copy(summed.begin(), summed.end(), out.begin());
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
  CompensatedVector acc(cols_);
  rows_->accumulate_transposed(r.subspan(mine_.first, mine_.count), acc);
  share_->sum(acc);
  acc.round_into(out);
  rows_->finish_transposed(out, out);
}

}  // namespace orvanta::inversion
