// The desktop inversion phase by phase: kernel (sensitivity matrix), G^T G with the
// regularisation (OpenBLAS), one relaxation sweep with its error, and the forward field, for
// (stations, cubes) = (1,000, 200), (2,000, 2,000) and (10,000, 10,000). A run of niter sweeps
// costs the kernel, G^T G and the forward field once and the sweep up to niter times.
// Run: build/release/bench/inversion_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gui/inversion_engine.h"
#include "inversion/relaxation.h"

namespace {

using namespace orvanta::inversion;
using orvanta::gui::fill_sensitivity_matrix;
using orvanta::prism::CubeGrid;

// Grids of 5 km cubes from the origin: the controls' defaults, then 20 x 20 x 5 and 50 x 40 x 5.
const CubeGrid kGrids[] = {
    {0, 0, 0, 5, 5, 5, 10, 10, 2},
    {0, 0, 0, 5, 5, 5, 20, 20, 5},
    {0, 0, 0, 5, 5, 5, 50, 40, 5},
};
constexpr double kZs = -0.0002;

struct Problem {
  const CubeGrid& grid;
  TMatrix<double> d;
  DenseMatrix<double> g;

  Problem(std::size_t nd, const CubeGrid& gr)
      : grid(gr), d(unsigned(nd), 3), g(nd, gr.cube_count()) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ux(0, gr.nx * gr.dx), uy(0, gr.ny * gr.dy);
    for (int s = 0; s < int(nd); ++s) d[s][0] = ux(rng), d[s][1] = uy(rng), d[s][2] = 1.0;
    fill_sensitivity_matrix(d, grid, kZs, g);
  }
};

Problem problem(benchmark::State& state) {
  return Problem(std::size_t(state.range(0)), kGrids[state.range(1)]);
}

void Kernel(benchmark::State& state) {
  Problem p = problem(state);
  for (auto _ : state) {
    fill_sensitivity_matrix(p.d, p.grid, kZs, p.g);
    benchmark::DoNotOptimize(p.g.data());
  }
  state.counters["cubes_per_second"] = benchmark::Counter(
      double(state.iterations()) * double(p.g.rows() * p.g.cols()), benchmark::Counter::kIsRate);
}

void NormalMatrix(benchmark::State& state) {
  Problem p = problem(state);
  DenseMatrix<double> a(p.g.cols(), p.g.cols());
  for (auto _ : state) {
    form_system_matrix(p.g, 0.012f, a);
    benchmark::DoNotOptimize(a.data());
  }
  // dsyrk forms the upper triangle: nd * nc * (nc + 1) / 2 multiply-adds.
  const double flops = double(p.g.rows()) * double(p.g.cols()) * double(p.g.cols() + 1);
  state.counters["GFLOP/s"] =
      benchmark::Counter(double(state.iterations()) * flops * 1e-9, benchmark::Counter::kIsRate);
}

// The sweep's cost does not depend on the values, so a diagonally dominant stand-in replaces
// G^T G + R and spares the set-up its product.
void Sweep(benchmark::State& state) {
  const std::size_t nc = kGrids[state.range(1)].cube_count();
  DenseMatrix<double> a(nc, nc);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  for (std::size_t i = 0; i < nc; ++i)
    for (std::size_t j = 0; j < nc; ++j) a(i, j) = i == j ? 1.0 : u(rng);
  std::vector<double> b(nc, 1.0), x(nc, 0.5), ax(nc);
  const float omega = relaxation_factor(40);
  for (auto _ : state) {
    relaxation_sweep(a, b, x, omega);
    benchmark::DoNotOptimize(normal_residual_error(a, b, x, ax));
  }
}

void ForwardField(benchmark::State& state) {
  Problem p = problem(state);
  std::vector<double> x(p.g.cols(), 100.0), field(p.g.rows());
  for (auto _ : state) {
    forward_field(p.g, x, field);
    benchmark::DoNotOptimize(field.data());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"nd", "grid"})
      ->Args({1000, 0})
      ->Args({2000, 1})
      ->Args({10000, 2})
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5)
      ->UseRealTime();
}

}  // namespace

BENCHMARK(Kernel)->Apply(Sizes);
BENCHMARK(NormalMatrix)->Apply(Sizes);
BENCHMARK(Sweep)->Apply(Sizes);
BENCHMARK(ForwardField)->Apply(Sizes);

BENCHMARK_MAIN();
