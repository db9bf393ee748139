/*
 * Builds this process's rows of the sensitivity as a dense matrix or in compressed form, and
 * gathers the column squares along the way. Rows that are not kept whole come from one streaming
 * loop, which computes a block, hands it to a visitor and reuses the buffer; the compressed build,
 * the exact reference products and the size estimate all run on it. In the shared builds, local
 * work that may fail runs as a stage that ends in an agreement among the processes, and the sums
 * and gathers over processes come only after it.
 */
#include "inversion/sensitivity_build.h"

#include <omp.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "common/format_text.h"
#include "inversion/compressed_rows.h"
#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace orvanta::inversion {
namespace {

using common::format_text;

// Zero or a negative count asks for OpenMP's own default.
int team_size(int threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Rows computed per call of the builder when they are not kept: a few per thread, and at most
// about this many bytes of them at once, whatever the number of cells.
constexpr std::size_t kStreamBytes = std::size_t(64) << 20;
constexpr std::size_t kStationsPerThread = 32;

// Station i of the part is station rows.first + i of the survey, so results indexed by the part
// need that shift to go back.
model::Survey survey_part(const model::Survey& survey, RowRange rows) {
  model::Survey part;
  part.projection = survey.projection;
  part.stations.assign(survey.stations.begin() + long(rows.first),
                       survey.stations.begin() + long(rows.first + rows.count));
  return part;
}

// Calls visit(first, count, rows) for consecutive blocks of the survey's rows, each held as
// `count` rows of mesh.cell_count() doubles; reports after every block.
template <typename Visit>
void stream_rows(const model::Survey& survey, const model::TensorMesh& mesh, int threads,
                 const BuildProgress& progress, Visit visit) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  const prism::NodeAxes axes{x, y, z};
  std::vector<prism::Station> stations;
  for (const auto& s : survey.stations) stations.push_back({s.x, s.y, s.z});
  const std::size_t n = stations.size(), cells = mesh.cell_count();
  const std::size_t team = std::size_t(team_size(threads));
  // With 1,000,000 cells a row takes 8 MB and the budget gives 8 rows. A team of 4 keeps 8, within
  // its range of 4 to 128; a team of 16 raises it to 16, since one row per thread goes before the
  // budget.
  const std::size_t block = std::clamp(kStreamBytes / (cells * sizeof(double)), team,
                                       kStationsPerThread * team);
  // One buffer serves every block, so a visitor must use or copy its rows before it returns. A
  // survey shorter than a block allocates only what it needs.
  std::vector<double> rows(std::min(block, n) * cells);
  for (std::size_t first = 0; first < n; first += block) {
    const std::size_t count = std::min(block, n - first);
    const std::span<double> out(rows.data(), count * cells);
    prism::fill_sensitivity(axes, std::span(stations).subspan(first, count), prism::kScaleDesktop,
                            out, cells, threads);
    visit(first, count, std::span<const double>(out));
    // Progress counts the stations passed in, which in a shared build are this process's own and
    // not the whole survey.
    if (progress) progress(first + count, n);
  }
}

// out[j] += sum over the block's rows of (G_ij / sigma_i)^2.
void add_column_squares(std::span<const double> rows, std::size_t count,
                        std::span<const double> inverse_sigma, CompensatedVector& out,
                        int threads) {
  const std::size_t cells = out.size();
#pragma omp parallel for schedule(static) num_threads(team_size(threads))
  // The threads divide the columns, not the rows, so no two of them add to the same accumulator.
  // Each column takes its rows in station order, which keeps the result independent of the number
  // of threads.
  for (long j = 0; j < long(cells); ++j)
    for (std::size_t i = 0; i < count; ++i) {
      const double v = rows[i * cells + std::size_t(j)] * inverse_sigma[i];
      out.add(std::size_t(j), v * v);
    }
}

// One weight per station, in the order of the survey given. Every sigma must be nonzero.
std::vector<double> inverse_sigmas(const model::Survey& survey) {
  std::vector<double> w;
  w.reserve(survey.stations.size());
  for (const auto& s : survey.stations) w.push_back(1.0 / s.sigma);
  return w;
}

// Ranks count from 0, so the first of four processes reports as "process 0 of 4: ". A lone process
// adds no prefix.
std::string process_prefix(const RowShare& share) {
  return share.size() > 1 ? format_text("process %d of %d: ", share.rank(), share.size()) : "";
}

// Runs one stage on every process and ends it the same way everywhere.
template <typename Stage>
void run_on_every_process(const RowShare& share, Stage stage) {
  // An exception must not leave before agree is called: the other processes call it too and would
  // be left without this one's answer. For the same reason a stage must hold no sum or gather over
  // processes, which a failed process would skip.
  std::string failure;
  try {
    // std::bad_alloc derives from std::exception, so its handler has to come first to give the
    // clearer message.
    stage();
  } catch (const std::bad_alloc&) {
    failure = process_prefix(share) + "out of memory while building the sensitivity";
  } catch (const std::exception& e) {
    failure = process_prefix(share) + e.what();
  }
  share.agree(failure);
}

template <typename T>
std::unique_ptr<RowStore> build_dense(const model::Survey& part, const model::TensorMesh& mesh,
                                      const StorageChoice& choice, int threads,
                                      const BuildProgress& progress,
                                      CompensatedVector& column_squares) {
  // The size follows from the counts alone, so a build over the limit is refused before anything
  // is allocated or computed.
  const std::uint64_t bytes =
      sensitivity_bytes(part.stations.size(), mesh.cell_count(), choice.storage);
  if (bytes > choice.byte_limit)
    throw std::runtime_error(format_text("the sensitivity rows need %.1f MB, more than the %.1f MB allowed",
                                         double(bytes) / 1e6, double(choice.byte_limit) / 1e6));
  auto g = build_sensitivity<T>(part, mesh, threads, progress);
  // A second pass, over the matrix as stored, so the squares carry the precision of T.
  accumulate_column_squares(g, inverse_sigmas(part), column_squares, threads);
  return std::make_unique<DenseRows<T>>(std::move(g), threads);
}

std::unique_ptr<RowStore> build_compressed(const model::Survey& part,
                                           const model::TensorMesh& mesh,
                                           const StorageChoice& choice,
                                           std::span<const double> cell_weights, int threads,
                                           const BuildProgress& progress,
                                           CompensatedVector& column_squares) {
  auto rows = std::make_unique<CompressedRows>(
      mesh, std::vector<double>(cell_weights.begin(), cell_weights.end()), choice.accuracy,
      threads);
  const auto inverse_sigma = inverse_sigmas(part);
  stream_rows(part, mesh, threads, progress,
              [&](std::size_t first, std::size_t count, std::span<const double> block) {
                // The squares are taken from the block as the kernel gave it, before compression
                // drops any coefficients.
                add_column_squares(block, count, std::span(inverse_sigma).subspan(first, count),
                                   column_squares, threads);
                rows->append(block, count);
                // The size of compressed rows is known only once they are appended, so the limit
                // is tested after each block and the store may pass it by up to one block before
                // the build stops.
                if (rows->bytes() > choice.byte_limit)
                  throw std::runtime_error(format_text(
                      "the compressed sensitivity outgrew the %.1f MB allowed after %zu of %zu "
                      "stations",
                      double(choice.byte_limit) / 1e6, first + count, part.stations.size()));
              });
  return rows;
}

}  // namespace

BuiltSensitivity build_sensitivity_storage(const model::Survey& survey, const model::TensorMesh& mesh,
                                   const StorageChoice& choice,
                                   std::span<const double> cell_weights, int threads,
                                   const BuildProgress& progress, const RowShare& share) {
  const std::size_t cells = mesh.cell_count();
  const RowRange mine = share.my_rows(survey.stations.size());
  const model::Survey part = survey_part(survey, mine);
  CompensatedVector column_squares(cells);
  std::unique_ptr<RowStore> rows;
  // The two figures travel as compensated sums so that the same share.sum can add them up. Dense
  // storage leaves the second at zero.
  CompensatedVector figures(2);  // bytes, kept coefficients
  run_on_every_process(share, [&] {
    switch (choice.storage) {
      case Storage::dense_double:
        rows = build_dense<double>(part, mesh, choice, threads, progress, column_squares);
        break;
      case Storage::dense_float:
        rows = build_dense<float>(part, mesh, choice, threads, progress, column_squares);
        break;
      case Storage::wavelet: {
        auto compressed =
            build_compressed(part, mesh, choice, cell_weights, threads, progress, column_squares);
        // The cast holds because build_compressed always makes a CompressedRows. The count has to
        // be read before the move below empties the pointer.
        figures.hi[1] = double(static_cast<CompressedRows&>(*compressed).kept());
        rows = std::move(compressed);
        break;
      }
    }
    figures.hi[0] = double(rows->bytes());
  });
  // Reached only when every process got through the stage. All processes must make these two calls
  // in this order, or they would add unlike vectors.
  share.sum(column_squares);
  share.sum(figures);
  std::vector<double> squares(cells);
  column_squares.round_into(squares);
  // The result keeps a pointer to share, which must therefore outlive it. Each figure is the
  // rounded sum plus its correction, hi + lo.
  return {Sensitivity(std::move(rows), survey.stations.size(), cells, share), std::move(squares),
          std::uint64_t(figures.hi[0] + figures.lo[0]), std::uint64_t(figures.hi[1] + figures.lo[1])};
}

std::vector<double> exact_forward(const model::Survey& survey, const model::TensorMesh& mesh,
                                  std::span<const double> m, int threads, const RowShare& share) {
  const RowRange mine = share.my_rows(survey.stations.size());
  std::vector<double> out(survey.stations.size(), 0.0);
  const std::size_t cells = mesh.cell_count();
  run_on_every_process(share, [&] {
    stream_rows(survey_part(survey, mine), mesh, threads, {},
                [&](std::size_t first, std::size_t count, std::span<const double> block) {
#pragma omp parallel for schedule(static) num_threads(team_size(threads))
                  for (long i = 0; i < long(count); ++i) {
                    const double* row = block.data() + std::size_t(i) * cells;
                    double sum = 0;
                    for (std::size_t j = 0; j < cells; ++j) sum += row[j] * m[j];
                    // The index adds the start of this process's rows, the start of the block
                    // within them and the row within the block. With mine.first = 3, first = 8 and
                    // i = 2, the value goes to station 13. Each thread writes entries of its own.
                    out[mine.first + first + std::size_t(i)] = sum;
                  }
                });
  });
  // Until here only this process's block of out is filled; the rest is still zero.
  share.gather_rows(out);
  return out;
}

// Takes the same steps as the compressed build does for its column squares, but lets each block go
// after adding it, so memory stays at one block and the accumulators.
std::vector<double> exact_column_squares(const model::Survey& survey,
                                         const model::TensorMesh& mesh, int threads,
                                         const BuildProgress& progress, const RowShare& share) {
  const model::Survey part = survey_part(survey, share.my_rows(survey.stations.size()));
  const auto inverse_sigma = inverse_sigmas(part);
  CompensatedVector sums(mesh.cell_count());
  run_on_every_process(share, [&] {
    stream_rows(part, mesh, threads, progress,
                [&](std::size_t first, std::size_t count, std::span<const double> block) {
                  add_column_squares(block, count, std::span(inverse_sigma).subspan(first, count),
                                     sums, threads);
                });
  });
  share.sum(sums);
  std::vector<double> squares(sums.size());
  sums.round_into(squares);
  return squares;
}

std::uint64_t sensitivity_bytes(std::size_t stations, std::size_t cells, Storage storage) {
  const std::uint64_t element = storage == Storage::dense_float ? sizeof(float) : sizeof(double);
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  // Must come before the division by cells below.
  if (stations == 0 || cells == 0) return 0;
  // Dividing the largest value tests for overflow without causing it. In range, 10,000 stations by
  // 1,000,000 cells in float give 40 GB.
  if (std::uint64_t(stations) > largest / std::uint64_t(cells)) return largest;
  const std::uint64_t count = std::uint64_t(stations) * std::uint64_t(cells);
  return count > largest / element ? largest : count * element;
}

std::uint64_t compression_working_bytes(std::size_t cells, int threads) {
  // A row in flight, its two transform buffers and its kept coefficients (4 + 4 bytes each at
  // worst) per thread, and the weights twice.
  const std::uint64_t rows = 2 + 4 * std::uint64_t(team_size(threads));
  // Counted as that many rows of doubles, which also brings the saturation. Eight threads and
  // 1,000,000 cells make 34 rows of 8 MB, or 272 MB.
  return sensitivity_bytes(rows, cells, Storage::dense_double);
}

std::uint64_t estimate_compressed_bytes(const model::Survey& survey, const model::TensorMesh& mesh,
                                        std::span<const double> cell_weights, double accuracy,
                                        std::size_t sample, int threads) {
  const std::size_t n = survey.stations.size();
  if (n == 0) return 0;
  // A sample of 0 still compresses one station, and a sample above n takes each station once. The
  // return above keeps the upper bound at 1 or more, as std::clamp needs.
  const std::size_t count = std::clamp<std::size_t>(sample, 1, n);
  const std::size_t team = std::size_t(team_size(threads));
  std::uint64_t bytes = 0;
  for (std::size_t first = 0; first < count; first += team) {
    model::Survey picked;
    // Spreads the picks evenly from the first station to the last: 5 out of 100 are stations 0,
    // 24, 49, 74 and 99. A single pick takes the middle one, which also avoids dividing by zero.
    for (std::size_t k = first; k < std::min(count, first + team); ++k)
      picked.stations.push_back(survey.stations[count == 1 ? n / 2 : k * (n - 1) / (count - 1)]);
    // A new store for each group of at most one station per thread; it is dropped once its bytes
    // are counted, so kept rows do not pile up over the sample.
    CompressedRows rows(mesh, std::vector<double>(cell_weights.begin(), cell_weights.end()),
                        accuracy, threads);
    stream_rows(
        picked, mesh, threads, {},
        [&](std::size_t, std::size_t c, std::span<const double> block) { rows.append(block, c); });
    bytes += rows.bytes();
  }
  // Scales the mean size of a sampled row to the whole survey, so the estimate is as good as the
  // sample is typical.
  const double per_row = double(bytes) / double(count);
  return std::uint64_t(per_row * double(n));
}

}  // namespace orvanta::inversion
