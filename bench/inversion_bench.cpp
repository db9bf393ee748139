// The desktop inversion phase by phase, for (stations, cubes) = (1,000, 200), (2,000, 2,000)
// and (10,000, 10,000): the kernel (sensitivity matrix, by rows and by columns), G^T G with the
// regularisation (OpenBLAS), one sweep with its error on G^T G and through the residual (where
// each sweep measures the error of the one before), and the forward field. A run of niter sweeps
// costs the kernel and the forward field once and the sweep up to niter times; the matrix path adds
// G^T G once.
//
// Relaxation: a whole relaxation of a given number of sweeps at 10,000 x 10,000, the matrix
// path (G^T G and b formed, then the sweeps) against the residual path (b, the diagonal and
// G x formed, then the sweeps); G is built beforehand for both and excluded from both.
// Run: build/release/bench/inversion_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gui/inversion_engine.h"
#include "inversion/relaxation.h"
#include "inversion/residual_relaxation.h"

namespace {

using namespace orvanta::inversion;
using orvanta::gui::fill_sensitivity_columns;
using orvanta::gui::fill_sensitivity_matrix;
using orvanta::prism::CubeGrid;

// Grids of 5 km cubes from the origin: the controls' defaults, then 20 x 20 x 5 and 50 x 40 x 5.
const CubeGrid kGrids[] = {
    {0, 0, 0, 5, 5, 5, 10, 10, 2},
    {0, 0, 0, 5, 5, 5, 20, 20, 5},
    {0, 0, 0, 5, 5, 5, 50, 40, 5},
};
constexpr double kZs = -0.0002;

// Stations at random over the grid, all observing 1 mGal.
struct Survey {
  const CubeGrid& grid;
  TMatrix<double> d;
  std::vector<double> obs;

  Survey(std::size_t nd, const CubeGrid& gr) : grid(gr), d(unsigned(nd), 3), obs(nd, 1.0) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ux(0, gr.nx * gr.dx), uy(0, gr.ny * gr.dy);
    for (int s = 0; s < int(nd); ++s) d[s][0] = ux(rng), d[s][1] = uy(rng), d[s][2] = 1.0;
  }
};

struct Problem : Survey {
  DenseMatrix<double> g;

  Problem(std::size_t nd, const CubeGrid& gr) : Survey(nd, gr), g(nd, gr.cube_count()) {
    fill_sensitivity_matrix(d, grid, kZs, g);
  }
};

Problem problem(benchmark::State& state) {
  return Problem(std::size_t(state.range(0)), kGrids[state.range(1)]);
}

// The same survey with G stored by columns.
struct ColumnProblem : Survey {
  SensitivityColumns g;

  ColumnProblem(std::size_t nd, const CubeGrid& gr) : Survey(nd, gr), g(nd, gr.cube_count()) {
    fill_sensitivity_columns(d, grid, kZs, g);
  }
};

void Kernel(benchmark::State& state) {
  Problem p = problem(state);
  for (auto _ : state) {
    fill_sensitivity_matrix(p.d, p.grid, kZs, p.g);
    benchmark::DoNotOptimize(p.g.data());
  }
  state.counters["cubes_per_second"] = benchmark::Counter(
      double(state.iterations()) * double(p.g.rows() * p.g.cols()), benchmark::Counter::kIsRate);
}

void KernelByColumns(benchmark::State& state) {
  ColumnProblem p(std::size_t(state.range(0)), kGrids[state.range(1)]);
  for (auto _ : state) {
    fill_sensitivity_columns(p.d, p.grid, kZs, p.g);
    benchmark::DoNotOptimize(p.g.column(0).data());
  }
  state.counters["cubes_per_second"] =
      benchmark::Counter(double(state.iterations()) * double(p.g.stations() * p.g.cubes()),
                         benchmark::Counter::kIsRate);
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

void ResidualSweep(benchmark::State& state) {
  ColumnProblem p(std::size_t(state.range(0)), kGrids[state.range(1)]);
  std::vector<double> x(p.g.cubes(), 0.5);
  ResidualRelaxation relaxation(p.g, p.obs, 0.012f, x);
  const float omega = relaxation_factor(40);
  for (auto _ : state) benchmark::DoNotOptimize(relaxation.sweep(omega));
}

// Every sweep runs whatever its error does, so that both paths sweep equally often; each path
// measures every sweep's error as relax and relax_through_residual do.
void MatrixRelaxation(benchmark::State& state) {
  Problem p(10000, kGrids[2]);
  const std::size_t nc = p.g.cols();
  DenseMatrix<double> a(nc, nc);
  std::vector<double> b(nc), x(nc), ax(nc);
  const float omega = relaxation_factor(40);
  for (auto _ : state) {
    std::fill(x.begin(), x.end(), 0.5);
    form_system_matrix(p.g, 0.012f, a);
    form_right_hand_side(p.g, p.obs, b);
    for (long sweep = 0; sweep < state.range(0); ++sweep) {
      relaxation_sweep(a, b, x, omega);
      benchmark::DoNotOptimize(normal_residual_error(a, b, x, ax));
    }
  }
}

void ResidualRelaxationRun(benchmark::State& state) {
  ColumnProblem p(10000, kGrids[2]);
  std::vector<double> x(p.g.cubes());
  const float omega = relaxation_factor(40);
  for (auto _ : state) {
    std::fill(x.begin(), x.end(), 0.5);
    ResidualRelaxation relaxation(p.g, p.obs, 0.012f, x);
    for (long sweep = 0; sweep < state.range(0); ++sweep)
      benchmark::DoNotOptimize(relaxation.sweep(omega));
    benchmark::DoNotOptimize(relaxation.error());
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

// The controls' default of 40 sweeps, and a run that stops after a few.
void Sweeps(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sweeps"})->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Kernel)->Apply(Sizes);
BENCHMARK(KernelByColumns)->Apply(Sizes);
BENCHMARK(NormalMatrix)->Apply(Sizes);
BENCHMARK(Sweep)->Apply(Sizes);
BENCHMARK(ResidualSweep)->Apply(Sizes);
BENCHMARK(ForwardField)->Apply(Sizes);
BENCHMARK(MatrixRelaxation)->Apply(Sweeps)->Iterations(1);
BENCHMARK(ResidualRelaxationRun)->Apply(Sweeps)->Iterations(2);

BENCHMARK_MAIN();
