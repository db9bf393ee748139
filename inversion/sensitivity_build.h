// Building the sensitivity in the storage a run can afford: dense double, dense float, or
// wavelet-compressed rows (compressed_rows.h). Each process builds only its own block of rows
// (row_share.h); what needs every row (the diagonal of G^T W_d^2 G, the figures of the storage)
// is summed over the processes.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "inversion/row_share.h"
#include "inversion/sensitivity.h"
#include "inversion/sensitivity_matrix.h"
#include "model/survey.h"
#include "model/tensor_mesh.h"

namespace orvanta::inversion {

enum class Storage { dense_double, dense_float, wavelet };

// The relative accuracy of compressed rows unless told otherwise, chosen to keep the model
// within 1 % (relative L2) of the one dense rows give, with room to spare. Least-squares models
// differ about in proportion to it: 0.01 left the 144 x 864 case of the tests 1.3 % away, 0.004
// keeps it within 0.5 %, and the 500 x 4,000 benchmark within 0.4 % (0.8 % at 0.01); sparse
// norms, whose reweighting amplifies any difference, ended 0.8 % away there (4 % at 0.01). It
// costs memory: at 10,000 x 1,000,000 it keeps 1 coefficient in 44 where 0.01 kept 1 in 82
// (bench/invert_bench, DefaultAccuracyCost, for the times).
inline constexpr double kDefaultAccuracy = 0.004;
// The default before, kept for the benchmark that measures what the change costs.
inline constexpr double kEarlierDefaultAccuracy = 0.01;

struct StorageChoice {
  Storage storage = Storage::dense_float;
  double accuracy = kDefaultAccuracy;  // relative rms error of each weighted row, wavelet only
  // What this process's rows may take; a compressed build that outgrows it stops.
  std::uint64_t byte_limit = std::numeric_limits<std::uint64_t>::max();
};

struct BuiltSensitivity {
  Sensitivity g;
  // sum_i (G_ij / sigma_i)^2 over every station, from the exact rows.
  std::vector<double> column_squares;
  std::uint64_t bytes = 0;  // of the stored rows, over every process
  std::uint64_t kept = 0;   // coefficients kept, over every process; wavelet only
};

// `cell_weights` (one per cell) divide the rows before compression; unused by dense storage.
// Throws std::runtime_error, on every process, when any process fails to allocate or outgrows
// its byte limit.
BuiltSensitivity build_sensitivity_storage(const model::Survey& survey, const model::TensorMesh& mesh,
                                           const StorageChoice& choice,
                                   std::span<const double> cell_weights, int threads,
                                   const BuildProgress& progress, const RowShare& share);

// G m from rows computed afresh from the kernel and never stored: the reference that the
// compressed product is measured against. Every process gets every value.
std::vector<double> exact_forward(const model::Survey& survey, const model::TensorMesh& mesh,
                                  std::span<const double> m, int threads, const RowShare& share);

// sum_i (G_ij / sigma_i)^2 from rows computed afresh and never stored, summed over the
// processes.
std::vector<double> exact_column_squares(const model::Survey& survey,
                                         const model::TensorMesh& mesh, int threads,
                                         const BuildProgress& progress, const RowShare& share);

// Bytes of a dense sensitivity, saturating at the largest value rather than wrapping.
std::uint64_t sensitivity_bytes(std::size_t stations, std::size_t cells, Storage storage);

// What compressing rows over `cells` cells holds at once besides the rows it keeps, known from
// the cell count alone: two copies of the cell weights, and for each thread one exact row in
// flight, its two transform buffers and, at worst, every coefficient of it kept. The whole of
// what estimate_compressed_bytes holds, and a floor under what the build holds. Saturates at
// the largest value rather than wrapping.
std::uint64_t compression_working_bytes(std::size_t cells, int threads);

// The bytes that compressed rows of the whole survey would take, from a few rows spread over
// the survey (at most `sample` of them) compressed as the build would, one row per thread at a
// time, so that the estimate holds no more than compression_working_bytes.
std::uint64_t estimate_compressed_bytes(const model::Survey& survey, const model::TensorMesh& mesh,
                                        std::span<const double> cell_weights, double accuracy,
                                        std::size_t sample, int threads);

}  // namespace orvanta::inversion
