// Filling a sensitivity matrix of 2,000 stations x 10,000 cubes: one kernel call per prism
// against the grid builder that shares corner terms between neighbouring cubes.
// Run: build/release/bench/prism_bench
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>
#include <vector>

#include "prism_corner.h"
#include "prism_kernel.h"
#include "sensitivity.h"

namespace {

using namespace orvanta::prism;

constexpr int kStations = 2000;
const CubeGrid kGrid{0, 0, 0, 2, 2, 1, 50, 40, 5};  // 100 x 80 km, 5 km deep, 10,000 cubes

const std::vector<Station>& stations() {
  static const std::vector<Station> s = [] {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ux(0, 100), uy(0, 80);
    std::vector<Station> v(kStations);
    for (auto& st : v) st = {ux(rng), uy(rng), -0.0004};
    return v;
  }();
  return s;
}

void report(benchmark::State& state) {
  state.counters["cubes_per_second"] =
      benchmark::Counter(double(state.iterations()) * kStations * double(kGrid.cube_count()),
                         benchmark::Counter::kIsRate);
}

// The straightforward way: eight corner terms per prism, in double precision, on one thread.
void PerPrismLoop(benchmark::State& state) {
  const CubeGrid& g = kGrid;
  std::vector<double> out(kStations * g.cube_count());
  for (auto _ : state) {
    for (std::size_t i = 0; i < stations().size(); ++i) {
      const Station& s = stations()[i];
      for (int k = 0; k < g.nz; ++k)
        for (int l = 0; l < g.ny; ++l)
          for (int m = 0; m < g.nx; ++m)
            out[i * g.cube_count() + g.cube_index(m, l, k)] =
                kScaleDesktop * prism_corner_sum<double>(s.x, s.y, s.z, g.x_at(m), g.y_at(l),
                                                         g.z_at(k), g.x_at(m + 1), g.y_at(l + 1),
                                                         g.z_at(k + 1));
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}

void GridBuilder(benchmark::State& state) {
  std::vector<double> out(kStations * kGrid.cube_count());
  const int threads = int(state.range(0));
  for (auto _ : state) {
    fill_sensitivity(kGrid, stations(), kScaleDesktop, out, kGrid.cube_count(), threads);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = threads;
  report(state);
}

}  // namespace

BENCHMARK(PerPrismLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GridBuilder)
    ->Arg(1)
    ->Arg(omp_get_num_procs())
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

BENCHMARK_MAIN();
