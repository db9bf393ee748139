/*
 * Builds the dense sensitivity and computes its products, with entries stored as float or double
 * and arithmetic done in double. The forward product gives each thread whole rows. The transposed
 * product and the column squares share one loop that gives each thread whole blocks of columns and
 * adds every row to them as compensated sums. They add to accumulators owned by the caller, so
 * that partial sums can be combined before rounding.
 */
#include "inversion/sensitivity_matrix.h"

#include <omp.h>

#include <algorithm>

#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace orvanta::inversion {
namespace {

int team_size(int threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Stations per call of the builder: enough to keep every thread busy between two progress
// reports, few enough that the reports come often.
constexpr std::size_t kStationsPerReport = 32;

// Products smaller than this many elements run on one thread: starting a team costs more.
constexpr std::size_t kParallelWork = std::size_t(1) << 20;

// Columns per block of a column-wise sum: the block's double accumulators stay in the
// first-level cache while every row streams past.
constexpr std::size_t kColumnBlock = 2048;

// For each block of columns, acc[j] += term(i, G_ij) over every row, in row order, as
// compensated sums; blocks are shared among the threads, so the sums do not depend on their
// number.
template <typename T, typename Term>
void accumulate_columns(const DenseMatrix<T>& g, CompensatedVector& acc, int threads, Term term) {
  // The division rounds up, so the last block may be short: 5,000 columns make 3 blocks, the last
  // holding columns 4,096 to 4,999.
  const std::size_t cols = g.cols(), rows = g.rows();
  const long blocks = static_cast<long>((cols + kColumnBlock - 1) / kColumnBlock);
#pragma omp parallel for schedule(dynamic) \
    num_threads(team_size(threads)) if (rows * cols >= kParallelWork)
  // Each column lies in exactly one block, so threads never share an accumulator and the dynamic
  // schedule cannot change the result, only who computes it.
  for (long b = 0; b < blocks; ++b) {
    const std::size_t j0 = std::size_t(b) * kColumnBlock;
    const std::size_t j1 = std::min(cols, j0 + kColumnBlock);
    double* hi = acc.hi.data();
    double* lo = acc.lo.data();
    for (std::size_t i = 0; i < rows; ++i) {
      const T* row = g.row(i);
#pragma omp simd
      // Each j has its own pair, so running several at once leaves the order of additions within a
      // column as it was.
      for (std::size_t j = j0; j < j1; ++j)
        add_compensated(hi[j], lo[j], term(i, static_cast<double>(row[j])));
    }
  }
}

}  // namespace

template <typename T>
DenseMatrix<T> build_sensitivity(const model::Survey& survey, const model::TensorMesh& mesh,
                                 int threads, const BuildProgress& progress) {
  const auto x = mesh.x_nodes(), y = mesh.y_nodes(), z = mesh.z_nodes();
  const prism::NodeAxes axes{x, y, z};
  std::vector<prism::Station> stations;
  stations.reserve(survey.stations.size());
  for (const auto& s : survey.stations) stations.push_back({s.x, s.y, s.z});

  const std::size_t n = stations.size(), cells = mesh.cell_count();
  DenseMatrix<T> g(n, cells);
  // Eight threads get 256 stations per call, and so one report every 256 stations.
  const std::size_t chunk = kStationsPerReport * std::size_t(team_size(threads));
  for (std::size_t first = 0; first < n; first += chunk) {
    const std::size_t count = std::min(chunk, n - first);
    // The kernel writes straight into the matrix, which relies on its rows lying one after
    // another, exactly cells entries apart.
    prism::fill_sensitivity(axes, std::span(stations).subspan(first, count), prism::kScaleDesktop,
                            std::span<T>(g.row(first), count * cells), cells, threads);
    if (progress) progress(first + count, n);
  }
  return g;
}

// Overwrites out, which must not overlap m, since rows are written while others still read it.
template <typename T>
void multiply(const DenseMatrix<T>& g, std::span<const double> m, std::span<double> out,
              int threads) {
  const long rows = static_cast<long>(g.rows());
  const std::size_t cols = g.cols();
  const double* v = m.data();
#pragma omp parallel for schedule(static) \
    num_threads(team_size(threads)) if (g.rows() * cols >= kParallelWork)
  for (long i = 0; i < rows; ++i) {
    const T* row = g.row(std::size_t(i));
    double sum = 0;
#pragma omp simd reduction(+ : sum)
    // The reduction lets the compiler reorder this plain sum, so its last bits may vary with the
    // vector width. They do not vary with the number of threads, as one thread sums a whole row.
    for (std::size_t j = 0; j < cols; ++j) sum += static_cast<double>(row[j]) * v[j];
    out[std::size_t(i)] = sum;
  }
}

// Adds to whatever acc already holds and does not clear it. It needs one entry per column of g,
// and r one per row.
template <typename T>
void accumulate_transposed(const DenseMatrix<T>& g, std::span<const double> r,
                           CompensatedVector& acc, int threads) {
  const double* rv = r.data();
  accumulate_columns(g, acc, threads, [rv](std::size_t i, double gij) { return rv[i] * gij; });
}

template <typename T>
void multiply_transposed(const DenseMatrix<T>& g, std::span<const double> r, std::span<double> out,
                         int threads) {
  // Starts from fresh accumulators, so out is overwritten and not added to.
  CompensatedVector acc(g.cols());
  accumulate_transposed(g, r, acc, threads);
  acc.round_into(out);
}

template <typename T>
void accumulate_column_squares(const DenseMatrix<T>& g, std::span<const double> w,
                               CompensatedVector& acc, int threads) {
  const double* wv = w.data();
  accumulate_columns(g, acc, threads, [wv](std::size_t i, double gij) {
    // The weight goes in before squaring, so passing 1 / sigma gives (G_ij / sigma_i)^2: an entry
    // of 6 with weight 0.5 adds 9.
    const double v = wv[i] * gij;
    return v * v;
  });
}

// The template bodies are visible only here, so other source files can link just the element types
// listed below; a new one needs its own lines.
template DenseMatrix<float> build_sensitivity<float>(const model::Survey&, const model::TensorMesh&,
                                                     int, const BuildProgress&);
template DenseMatrix<double> build_sensitivity<double>(const model::Survey&,
                                                       const model::TensorMesh&, int,
                                                       const BuildProgress&);
template void multiply<float>(const DenseMatrix<float>&, std::span<const double>, std::span<double>,
                              int);
template void multiply<double>(const DenseMatrix<double>&, std::span<const double>,
                               std::span<double>, int);
template void multiply_transposed<float>(const DenseMatrix<float>&, std::span<const double>,
                                         std::span<double>, int);
template void multiply_transposed<double>(const DenseMatrix<double>&, std::span<const double>,
                                          std::span<double>, int);
template void accumulate_transposed<float>(const DenseMatrix<float>&, std::span<const double>,
                                           CompensatedVector&, int);
template void accumulate_transposed<double>(const DenseMatrix<double>&, std::span<const double>,
                                            CompensatedVector&, int);
template void accumulate_column_squares<float>(const DenseMatrix<float>&, std::span<const double>,
                                               CompensatedVector&, int);
template void accumulate_column_squares<double>(const DenseMatrix<double>&,
                                                std::span<const double>, CompensatedVector&, int);

}  // namespace orvanta::inversion
