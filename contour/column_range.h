#pragma once

#include <algorithm>
#include <utility>

#include "tmatrix.h"

namespace orvanta::contour {

// [min, max] of column k of m; both 0 for a matrix without rows.
inline std::pair<double, double> column_range(const TMatrix<double>& m, int k) {
  const TVector<double> col = m.get_col(k);
  if (col.size() == 0) return {0.0, 0.0};
  const auto [lo, hi] = std::minmax_element(col.data(), col.data() + col.size());
  return {*lo, *hi};
}

}  // namespace orvanta::contour
