// The regularised inversion's speed: the whole run to the target misfit at 500 stations x
// 4,000 cells on 2 threads, the sensitivity build rate, and the time of one CG iteration (G v
// then G^T w) at 5,000 stations x 100,000 cells in single precision (about 2 GB); compressed
// rows against dense ones at 500 x 4,000 (models, misfits, and the product's error on random
// models); what the default accuracy of compressed rows costs against the earlier one, at
// 500 x 4,000 and 5,000 x 100,000; and a run to the target at 10,000 stations x 1,000,000 cells in
// compressed rows.
//
// The benchmarks named large_ need about 2.5 GB and minutes, scale_ about 5 GB and half an
// hour; they run only when a filter names them, e.g. --benchmark_filter=InvertToTarget/large_,
// once by hand under /usr/bin/time -v for the peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inversion/cell_weights.h"
#include "inversion/compressed_rows.h"
#include "inversion/regularised_inversion.h"
#include "inversion/sensitivity_matrix.h"
#include "two_blocks.h"

namespace {

using namespace orvanta;
using inversion::testing::two_blocks;
using inversion::testing::TwoBlocksLayout;

// 20 x 20 x 10 cells of 1 km under 25 x 20 stations.
const TwoBlocksLayout kMedium{20, 10, 1.0, 25, 20, 0.1, 3};
// 50 x 50 x 40 cells of 0.5 km under 100 x 50 stations; the blocks are small and deep here, so
// the noise is smaller too, for a misfit that takes several steps to reach its target.
const TwoBlocksLayout kLarge{50, 40, 0.5, 100, 50, 0.02, 4};
// 200 x 200 x 25 cells of 0.5 km (100 x 100 km, 12.5 km deep) under 100 x 100 stations 1 km
// apart.
const TwoBlocksLayout kScale{200, 25, 0.5, 100, 100, 0.02, 5};

double relative_rms(std::span<const double> a, std::span<const double> b) {
  double difference = 0, reference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference += (a[i] - b[i]) * (a[i] - b[i]);
    reference += b[i] * b[i];
  }
  return std::sqrt(difference / reference);
}

// A run to the target misfit; `storage` as orvanta_invert would choose it for the case.
void InvertToTarget(benchmark::State& state, const TwoBlocksLayout& layout,
                    inversion::Storage storage) {
  const auto t = two_blocks(layout);
  inversion::InversionSettings s;
  s.threads = 2;
  s.storage = storage;
  inversion::InversionResult result;
  for (auto _ : state) result = inversion::invert(t.survey, t.truth.mesh, s, {}, {});
  state.counters["chi2_per_datum"] = result.history.back().chi2;
  state.counters["iterations"] = result.outcome.iterations;
  state.counters["sensitivity_s"] = result.sensitivity_seconds;
  state.counters["iterations_s"] = result.iteration_seconds;
  state.counters["s_per_iteration"] = result.iteration_seconds / result.outcome.iterations;
  state.counters["stored_GB"] = double(result.storage.bytes) / 1e9;
  state.counters["build_pairs_per_s"] = double(t.survey.stations.size()) *
                                        double(t.truth.mesh.cell_count()) /
                                        result.sensitivity_seconds;
  if (storage == inversion::Storage::wavelet) {
    state.counters["compression_ratio"] = result.storage.ratio();
    state.counters["product_error"] = result.storage.product_error;
  }
  state.SetLabel(std::string(inversion::describe(result.outcome.rule)));
}

// Compressed rows at their default accuracy against dense double rows: the relative L2
// difference of the two models and of their chi^2, the compression ratio, and the rms error of
// the compressed product on models white in the weighted space (where the accuracy bounds it).
void CompressedAgainstDense(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  inversion::InversionSettings s;
  s.threads = 2;
  inversion::InversionResult dense, compressed;
  for (auto _ : state) {
    s.storage = inversion::Storage::dense_double;
    dense = inversion::invert(t.survey, t.truth.mesh, s, {}, {});
    s.storage = inversion::Storage::wavelet;
    compressed = inversion::invert(t.survey, t.truth.mesh, s, {}, {});
  }
  state.counters["model_difference"] =
      relative_rms(compressed.model.density, dense.model.density);
  state.counters["chi2_difference"] =
      std::abs(compressed.history.back().chi2 / dense.history.back().chi2 - 1);
  state.counters["compression_ratio"] = compressed.storage.ratio();
  state.counters["product_error_model"] = compressed.storage.product_error;

  const auto& mesh = t.truth.mesh;
  const auto g = inversion::build_sensitivity<double>(t.survey, mesh, 2, {});
  const auto weights = inversion::depth_weights(mesh, t.survey, s.depth_exponent);
  inversion::CompressedRows rows(mesh, weights, s.accuracy, 2);
  rows.append(std::span(g.data(), g.rows() * g.cols()), g.rows());
  std::mt19937 rng(11);
  std::normal_distribution<double> normal;
  double error = 0;
  const int trials = 50;
  std::vector<double> m(g.cols()), exact(g.rows()), approx(g.rows());
  for (int k = 0; k < trials; ++k) {
    for (std::size_t j = 0; j < m.size(); ++j) m[j] = normal(rng) / weights[j];
    inversion::multiply(g, m, exact, 2);
    rows.multiply(m, approx);
    error += std::pow(relative_rms(approx, exact), 2);
  }
  state.counters["product_error_random"] = std::sqrt(error / trials);
  state.counters["accuracy_asked"] = s.accuracy;
}

// What the default accuracy costs against the earlier one on the same survey and settings: the
// ratios of the stored bytes and of the processor time of the build, of one iteration (with the
// exact forward of the end) and of the whole run, with each run's model difference from dense
// rows (single precision, whose own error is some 1e-7, so that the large case fits in about
// 2.5 GB). Processor time rather than wall time, so that other work on the machine weighs less;
// the two accuracies run in turn twice and each keeps its shorter times, so that neither pays
// alone for running first.
void DefaultAccuracyCost(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  inversion::InversionSettings s;
  s.threads = 2;
  struct Timed {
    double accuracy;
    inversion::InversionResult result{};
    double build = INFINITY, per_iteration = INFINITY, total = INFINITY;
  };
  Timed earlier{.accuracy = inversion::kEarlierDefaultAccuracy},
      current{.accuracy = inversion::kDefaultAccuracy};
  const auto processor_seconds = [] { return double(std::clock()) / CLOCKS_PER_SEC; };
  inversion::InversionResult dense;
  for (auto _ : state) {
    s.storage = inversion::Storage::dense_float;
    dense = inversion::invert(t.survey, t.truth.mesh, s, {}, {});
    s.storage = inversion::Storage::wavelet;
    for (int round = 0; round < 2; ++round)
      for (Timed* run : {&earlier, &current}) {
        s.accuracy = run->accuracy;
        const double start = processor_seconds();
        double built = start;
        run->result = inversion::invert(t.survey, t.truth.mesh, s, {},
                                        [&](std::size_t done, std::size_t total) {
                                          if (done == total) built = processor_seconds();
                                        });
        const double end = processor_seconds();
        run->build = std::min(run->build, built - start);
        run->per_iteration =
            std::min(run->per_iteration, (end - built) / run->result.outcome.iterations);
        run->total = std::min(run->total, end - start);
      }
  }
  state.counters["stored_ratio"] =
      double(current.result.storage.bytes) / double(earlier.result.storage.bytes);
  state.counters["build_time_ratio"] = current.build / earlier.build;
  state.counters["iteration_time_ratio"] = current.per_iteration / earlier.per_iteration;
  state.counters["run_time_ratio"] = current.total / earlier.total;
  state.counters["iterations"] = current.result.outcome.iterations;
  state.counters["iterations_earlier"] = earlier.result.outcome.iterations;
  state.counters["stored_GB"] = double(current.result.storage.bytes) / 1e9;
  state.counters["stored_GB_earlier"] = double(earlier.result.storage.bytes) / 1e9;
  state.counters["model_difference"] =
      relative_rms(current.result.model.density, dense.model.density);
  state.counters["model_difference_earlier"] =
      relative_rms(earlier.result.model.density, dense.model.density);
  state.counters["accuracy"] = current.accuracy;
  state.counters["accuracy_earlier"] = earlier.accuracy;
}

void SensitivityBuild(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  for (auto _ : state) {
    auto g = inversion::build_sensitivity<float>(t.survey, t.truth.mesh, 2, {});
    benchmark::DoNotOptimize(g.data());
  }
  // Items: matrix elements, so that items_per_second is cells x stations per second.
  state.SetItemsProcessed(
      state.iterations() *
      static_cast<std::int64_t>(t.survey.stations.size() * t.truth.mesh.cell_count()));
}

void ConjugateGradientIteration(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  const auto g = inversion::build_sensitivity<float>(t.survey, t.truth.mesh, 2, {});
  std::vector<double> v(g.cols(), 1.0), gv(g.rows()), back(g.cols());
  for (auto _ : state) {
    inversion::multiply(g, v, gv, 2);
    inversion::multiply_transposed(g, gv, back, 2);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 *
                          static_cast<std::int64_t>(g.rows() * g.cols() * sizeof(float)));
}

BENCHMARK_CAPTURE(InvertToTarget, medium_500x4000, kMedium, inversion::Storage::dense_float)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CompressedAgainstDense, medium_500x4000, kMedium)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(DefaultAccuracyCost, medium_500x4000, kMedium)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(SensitivityBuild, medium_500x4000, kMedium)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConjugateGradientIteration, medium_500x4000, kMedium)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SensitivityBuild, large_5000x100000, kLarge)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(ConjugateGradientIteration, large_5000x100000, kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DefaultAccuracyCost, large_5000x100000, kLarge)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(InvertToTarget, large_5000x100000, kLarge, inversion::Storage::dense_float)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_CAPTURE(InvertToTarget, scale_10000x1000000, kScale, inversion::Storage::wavelet)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

// Without a filter of its own, the run leaves out the large_ and scale_ benchmarks.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool filtered = false;
  for (int i = 1; i < argc; ++i)
    filtered = filtered || std::string(argv[i]).starts_with("--benchmark_filter");
  std::string exclude = "--benchmark_filter=-large_|scale_";
  if (!filtered) args.push_back(exclude.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
