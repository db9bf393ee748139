/*
 * Works out which contiguous block of rows a process holds, and gives a lone process its way of
 * reporting failure.
 */
#include "inversion/row_share.h"

#include <algorithm>
#include <stdexcept>

namespace orvanta::inversion {

RowRange rows_of(std::size_t rows, int rank, int size) {
  const std::size_t n = std::size_t(size), r = std::size_t(rank);
  const std::size_t base = rows / n, extra = rows % n;
  // Ten rows over 4 processes: counts 3, 3, 2, 2 from rows 0, 3, 6, 8.
  return {r * base + std::min(r, extra), base + (r < extra ? 1 : 0)};
}

void SingleProcess::agree(const std::string& failure) const {
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace orvanta::inversion
