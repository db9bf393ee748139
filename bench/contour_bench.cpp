// Scattered stations to isolines, one step at a time: triangulation, each grid interpolation
// and the isolines, for 1,000 to 1,000,000 stations on the default 100 x 100 grid with 40
// levels. With --write-points=DIR it also writes each point set to DIR/points_N.txt, so that
// another triangulator can be timed on the same points (bench/contour_vs_qhull).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "fl_isomesh.h"

namespace {

const long kSizes[] = {1000, 10000, 100000, 1000000};

TMatrix<double> stations(long n) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  TMatrix<double> d(unsigned(n), 3);
  for (int i = 0; i < int(n); ++i) {
    const double x = 400 * u(rng), y = 300 * u(rng);
    d[i][0] = x, d[i][1] = y;
    d[i][2] = 30 * std::sin(x / 40) * std::cos(y / 30) + 0.01 * x;  // a smooth anomaly field
  }
  return d;
}

// One contour object per size, built once: the benchmarks time single steps on it.
fl_isomesh& prepared(long n) {
  static std::map<long, fl_isomesh> cache;
  auto found = cache.find(n);
  if (found != cache.end()) return found->second;
  fl_isomesh& c = cache[n];
  c.grid_nx = c.grid_ny = 100;
  c.n_levels = 40;
  c.max_edges = 150000;
  c.set_input_data(stations(n));
  c.lineal_interpolation();
  return c;
}

void report(benchmark::State& state) { state.counters["stations"] = double(state.range(0)); }

// One step of the contour object on its own, timed over the prepared stations.
void Step(benchmark::State& state, void (fl_isomesh::*step)()) {
  fl_isomesh& c = prepared(state.range(0));
  for (auto _ : state) (c.*step)();
  report(state);
}

void Isolines(benchmark::State& state) {
  fl_isomesh& c = prepared(state.range(0));
  c.lineal_interpolation();
  for (auto _ : state) c.eval_contour_map(true);
  state.counters["segments"] = double(c.iso_lines.n_lines);
  report(state);
}

// Everything a new data file costs before it can be drawn with the default method.
void DataToIsolines(benchmark::State& state) {
  const TMatrix<double> d = stations(state.range(0));
  fl_isomesh c;
  c.grid_nx = c.grid_ny = 100;
  c.n_levels = 40;
  c.max_edges = 150000;
  for (auto _ : state) {
    c.set_input_data(d);
    c.lineal_interpolation();
    c.eval_contour_map(true);
  }
  report(state);
}

void write_points(const std::string& folder) {
  for (long n : kSizes) {
    const TMatrix<double> d = stations(n);
    const std::string path = folder + "/points_" + std::to_string(n) + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    for (int i = 0; i < int(n); ++i) std::fprintf(f, "%.17g %.17g\n", d[i][0], d[i][1]);
    std::fclose(f);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(Step, Triangulation, &fl_isomesh::compute_triangulation_)->Apply(sizes);
BENCHMARK_CAPTURE(Step, Linear, &fl_isomesh::lineal_interpolation)->Apply(sizes);
BENCHMARK_CAPTURE(Step, TriangleVertexWeights, &fl_isomesh::nearest_neighbor_interp)->Apply(sizes);
BENCHMARK_CAPTURE(Step, InverseDistance, &fl_isomesh::inverse_distance_interp)
    ->Apply(sizes)
    ->Iterations(1);
BENCHMARK(Isolines)->Apply(sizes);
BENCHMARK(DataToIsolines)->Apply(sizes)->Iterations(1);

int main(int argc, char** argv) {
  const char* prefix = "--write-points=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
      write_points(argv[i] + std::strlen(prefix));
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
