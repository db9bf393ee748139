// The regularised inversion's speed: the whole run to the target misfit at 500 stations x
// 4,000 cells on 2 threads, the sensitivity build rate, and the time of one CG iteration (G v
// then G^T w) at 5,000 stations x 100,000 cells in single precision (about 2 GB).
//
// The benchmarks named large_ need about 2.5 GB and minutes; they run only when a filter names
// them, e.g. --benchmark_filter=InvertToTarget/large_, once by hand under /usr/bin/time -v for
// the peak memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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

void InvertToTarget(benchmark::State& state, const TwoBlocksLayout& layout) {
  const auto t = two_blocks(layout);
  inversion::InversionSettings s;
  s.threads = 2;
  inversion::InversionResult result;
  for (auto _ : state) result = inversion::invert(t.survey, t.truth.mesh, s, {}, {});
  state.counters["chi2_per_datum"] = result.history.back().chi2;
  state.counters["iterations"] = result.outcome.iterations;
  state.counters["sensitivity_s"] = result.sensitivity_seconds;
  state.counters["iterations_s"] = result.iteration_seconds;
  state.SetLabel(std::string(inversion::describe(result.outcome.rule)));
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

BENCHMARK_CAPTURE(InvertToTarget, medium_500x4000, kMedium)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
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
BENCHMARK_CAPTURE(InvertToTarget, large_5000x100000, kLarge)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

// Without a filter of its own, the run leaves out the large_ benchmarks.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool filtered = false;
  for (int i = 1; i < argc; ++i)
    filtered = filtered || std::string(argv[i]).starts_with("--benchmark_filter");
  std::string exclude = "--benchmark_filter=-large_";
  if (!filtered) args.push_back(exclude.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
