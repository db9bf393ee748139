// How the rows of the sensitivity (one per station) are shared among processes that run one
// inversion side by side. Each process holds a contiguous block of rows; every model vector
// (one value per cell) and every data vector (one value per station of the whole survey) is
// held whole by every process, so that every process takes the same steps.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "inversion/compensated_sum.h"

namespace orvanta::inversion {

struct RowRange {
  std::size_t first = 0, count = 0;
};

// Process `rank` of `size` holds rows [first, first + count): the rows in order, the first
// `rows % size` processes one more than the others.
RowRange rows_of(std::size_t rows, int rank, int size);

class RowShare {
 public:
  virtual ~RowShare() = default;
  virtual int rank() const = 0;
  virtual int size() const = 0;
  // Element-wise sum of the compensated sums over the processes, left on every one, the same
  // pairs everywhere.
  virtual void sum(CompensatedVector& values) const = 0;
  // Each process filled its own block of `values` (rows_of(values.size(), rank, size));
  // afterwards every process holds every block.
  virtual void gather_rows(std::span<double> values) const = 0;
  // Called by every process after a stage that may fail on some: `failure` is empty where the
  // stage succeeded. Throws std::runtime_error on every process, with the message of the
  // lowest rank that failed, when any did.
  virtual void agree(const std::string& failure) const = 0;

  RowRange my_rows(std::size_t rows) const { return rows_of(rows, rank(), size()); }
};

// One process holding every row.
class SingleProcess final : public RowShare {
 public:
  int rank() const override { return 0; }
  int size() const override { return 1; }
  void sum(CompensatedVector&) const override {}
  void gather_rows(std::span<double>) const override {}
  void agree(const std::string& failure) const override;
};

}  // namespace orvanta::inversion
