// Filling a sensitivity matrix of 2,000 stations x 10,000 cubes: one kernel call per prism
// against the grid builder that shares corner terms between neighbouring cubes, and the
// builder against its floor, glibc's 4-lane log and atan called alone on the same arguments.
// Run: build/release/bench/prism_bench
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "corner_term_calls.h"
#include "four_lane_math.h"
#include "prism_corner.h"
#include "prism_kernel.h"
#include "sensitivity.h"

namespace {

using namespace orvanta::prism;

constexpr int kStations = 2000;
constexpr CubeGrid kGrid{0, 0, 0, 2, 2, 1, 50, 40, 5};  // 100 x 80 km, 5 km deep, 10,000 cubes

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

constexpr std::size_t kNodesPerLine = std::size_t(kGrid.nx) + 1;
constexpr std::size_t kLines = std::size_t(kGrid.ny + 1) * std::size_t(kGrid.nz + 1);

// Seconds per node term shown with an SI prefix: "4.2n" is 4.2 ns for every station and node.
benchmark::Counter per_node_term() {
  return benchmark::Counter(
      double(kStations) * double(kNodesPerLine * kLines),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void report(benchmark::State& state) {
  state.counters["cubes_per_second"] =
      benchmark::Counter(double(state.iterations()) * kStations * double(kGrid.cube_count()),
                         benchmark::Counter::kIsRate);
  state.counters["per_node_term"] = per_node_term();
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

// The same mesh given face by face, as the inversion library passes it: every node of a line
// goes through the 4-lane calls, the last ones in a vector filled up by repeating the last node.
void FacesBuilder(benchmark::State& state) {
  std::vector<double> x(kNodesPerLine), y(std::size_t(kGrid.ny) + 1), z(std::size_t(kGrid.nz) + 1);
  for (std::size_t m = 0; m < x.size(); ++m) x[m] = kGrid.x_at(int(m));
  for (std::size_t m = 0; m < y.size(); ++m) y[m] = kGrid.y_at(int(m));
  for (std::size_t m = 0; m < z.size(); ++m) z[m] = kGrid.z_at(int(m));
  std::vector<double> out(kStations * kGrid.cube_count());
  const int threads = int(state.range(0));
  for (auto _ : state) {
    fill_sensitivity(NodeAxes{x, y, z}, stations(), kScaleDesktop, std::span<double>(out),
                     kGrid.cube_count(), threads);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = threads;
  report(state);
}

#if ORVANTA_VECTOR_MATH

constexpr std::size_t kLanesPerLine = (kNodesPerLine + 3) / 4 * 4;

// The arguments of the two logarithms and the arctangent of corner_term (prism_corner.h) at
// every node of kGrid seen from station s, each line filled up to whole vectors of four by
// repeating its last node.
struct CallArguments {
  std::vector<double> x_log, y_log, atan;
};

CallArguments call_arguments(const Station& s) {
  CallArguments a;
  for (int k = 0; k <= kGrid.nz; ++k)
    for (int l = 0; l <= kGrid.ny; ++l)
      for (std::size_t m = 0; m < kLanesPerLine; ++m) {
        const int node = int(std::min(m, kNodesPerLine - 1));
        const double x = kGrid.x_at(node) - s.x, y = kGrid.y_at(l) - s.y, z = kGrid.z_at(k) - s.z;
        const double xx = x * x, yy = y * y, zz = z * z, r = std::sqrt(xx + yy + zz);
        a.x_log.push_back(y >= 0 ? r + y : (xx + zz) / (r - y));
        a.y_log.push_back(x >= 0 ? r + x : (yy + zz) / (r - x));
        a.atan.push_back(x * y / (z * r));
      }
  return a;
}

[[gnu::target("avx2")]] void four_lane_calls(const CallArguments& a, double* out) {
  for (std::size_t j = 0; j < a.atan.size(); j += 4) {
    const __m256d x_log = _ZGVdN4v_log(_mm256_loadu_pd(&a.x_log[j]));
    const __m256d y_log = _ZGVdN4v_log(_mm256_loadu_pd(&a.y_log[j]));
    const __m256d atan = _ZGVdN4v_atan(_mm256_loadu_pd(&a.atan[j]));
    _mm256_storeu_pd(out + j, _mm256_add_pd(_mm256_add_pd(x_log, y_log), atan));
  }
}

// The floor under the builder: for every station, as many 4-lane calls of log and atan as
// there are node terms to compute, two logarithms and one arctangent per four nodes, on the
// arguments of the first few stations in turn.
void VectorCallFloor(benchmark::State& state) {
  if (!four_lane_calls_available()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  constexpr int kArgumentSets = 4;
  std::vector<CallArguments> arguments;
  for (int i = 0; i < kArgumentSets; ++i) arguments.push_back(call_arguments(stations()[i]));
  const int threads = int(state.range(0));
  for (auto _ : state) {
#pragma omp parallel num_threads(threads)
    {
      std::vector<double> out(kLanesPerLine * kLines);
#pragma omp for schedule(static)
      for (int i = 0; i < kStations; ++i) {
        four_lane_calls(arguments[std::size_t(i % kArgumentSets)], out.data());
        benchmark::DoNotOptimize(out.data());
      }
    }
  }
  state.counters["threads"] = threads;
  state.counters["per_node_term"] = per_node_term();
}

#endif

// On one thread and on every core, each measured for two seconds.
void one_thread_and_all(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(omp_get_num_procs())->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}

}  // namespace

BENCHMARK(PerPrismLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GridBuilder)->Apply(one_thread_and_all);
BENCHMARK(FacesBuilder)->Apply(one_thread_and_all);
#if ORVANTA_VECTOR_MATH
BENCHMARK(VectorCallFloor)->Apply(one_thread_and_all);
#endif

BENCHMARK_MAIN();
