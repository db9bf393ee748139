// The sensitivity matrix G stored by columns: the attractions of one cube at every station lie
// together, so that a sweep that visits the cubes one after another streams memory once.
// Entries are in mGal per kg/m^3, as in sensitivity_matrix.h.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "inversion/dense_matrix.h"

namespace orvanta::inversion {

// Writes the rows of stations first .. first + count - 1 of G into rows, one after another,
// each as long as there are cubes, on the calling thread alone. Called from several threads at
// once, each with a block of stations and rows of its own.
using StationRowFiller =
    std::function<void(std::size_t first, std::size_t count, std::span<double> rows)>;

class SensitivityColumns {
 public:
  // Starts uninitialised, like DenseMatrix: fill writes every entry.
  SensitivityColumns(std::size_t stations, std::size_t cubes) : columns_(cubes, stations) {}

  std::size_t stations() const { return columns_.cols(); }
  std::size_t cubes() const { return columns_.rows(); }
  // G_:c, the attraction of cube c at every station.
  std::span<const double> column(std::size_t c) const { return {columns_.row(c), stations()}; }

  // Asks the filler for blocks of station rows, one block per thread at a time, and files each
  // block by columns: no second copy of G is ever held, only a block of rows per thread.
  void fill(const StationRowFiller& fill_rows);

  // out = G x, one value per station.
  void multiply(std::span<const double> x, std::span<double> out) const;
  // out = G^T u, one value per cube.
  void multiply_transposed(std::span<const double> u, std::span<double> out) const;

  // Bytes of the blocks of rows that fill holds at once.
  static std::size_t fill_bytes(std::size_t stations, std::size_t cubes);

 private:
  DenseMatrix<double> columns_;  // row c holds G_:c
};

}  // namespace orvanta::inversion
