#include "gui/inversion_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "common/format_text.h"
#include "gui/model_file.h"
#include "inversion/relaxation.h"
#include "inversion/residual_relaxation.h"
#include "io/number.h"
#include "model/cube_model.h"
#include "prism/prism_kernel.h"
#include "prism/sensitivity.h"

namespace orvanta::gui {
namespace {

using common::format_text;

// Weight of the first-difference regularisation, in single precision like the rest of the
// program's constants.
constexpr double kRegularisation = 0.012f;

// Below four sweeps the relaxation factor takes the square root of a negative number.
constexpr int kFewestSweeps = 4;

double megabytes(std::uint64_t bytes) { return double(bytes) / double(1u << 20); }

std::string memory_refusal(std::uint64_t nd, std::uint64_t nc, std::uint64_t available) {
  return format_text(
      "memoria insuficiente: %llu estaciones y %llu cubos necesitan %.1f MB, "
      "hay %.1f MB libres",
      static_cast<unsigned long long>(nd), static_cast<unsigned long long>(nc),
      megabytes(inversion_memory_need(nd, nc)), megabytes(available));
}

using inversion::DenseMatrix;
using inversion::SensitivityColumns;

struct Workspace {
  SensitivityColumns g;
  std::vector<double> obs, x, field;

  Workspace(std::size_t nd, std::size_t nc) : g(nd, nc), obs(nd), x(nc), field(nd) {}
};

// Prints every sweep's error and keeps the last two, which the closing lines need.
struct SweepLog {
  const inversion::Observer& observer;
  double previous = 0, last = 0;

  bool operator()(const inversion::IterationReport& report) {
    previous = last;
    last = report.error;
    std::fprintf(stderr, "error en vuelta =%i %f\n", report.iteration, report.error);
    return !observer || observer(report);
  }
};

// Sweeps until niter, until the error stops falling or until the observer says stop; the model
// keeps the last sweep's update.
inversion::SolveOutcome relax(Workspace& w, int niter, const inversion::Observer& observer,
                              float& error) {
  SweepLog log{observer};
  const inversion::SolveOutcome outcome =
      inversion::relax_through_residual(w.g, w.obs, kRegularisation, w.x, niter, std::ref(log));
  if (outcome.rule == inversion::StopRule::iteration_limit)
    std::fprintf(stderr, "completou Nº de iteraçoes =%i\n", niter);
  // An error equal to the one before ends the sweeps without a line.
  if (outcome.rule == inversion::StopRule::error_rose && log.last > log.previous)
    std::fprintf(stderr, "cerró vueltas por divergencia del error =%i %f\n", outcome.iterations,
                 log.last);
  error = static_cast<float>(log.last);
  return outcome;
}

// The first `count` stations of d at depth zs, x as the kernel's first axis: the corrected
// kernel is symmetric in x and y, so exchanging both axes, as the program's first version did,
// changes only the rounding.
std::vector<prism::Station> stations_of(const TMatrix<double>& d, std::size_t count, double zs) {
  std::vector<prism::Station> stations(count);
  for (std::size_t s = 0; s < count; ++s) stations[s] = {d[int(s)][0], d[int(s)][1], zs};
  return stations;
}

}  // namespace

void fill_sensitivity_matrix(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                             DenseMatrix<double>& g) {
  prism::fill_sensitivity(grid, stations_of(d, g.rows(), zs), prism::kScaleDesktop,
                          {g.data(), g.rows() * g.cols()}, g.cols());
}

void fill_sensitivity_columns(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                              SensitivityColumns& g, const inversion::BuildProgress& progress) {
  const std::vector<prism::Station> stations = stations_of(d, g.stations(), zs);
  std::atomic<std::size_t> done{0};
  g.fill([&](std::size_t first, std::size_t count, std::span<double> rows) {
    prism::fill_sensitivity(grid, std::span(stations).subspan(first, count), prism::kScaleDesktop,
                            rows, g.cubes(), 1);
    if (progress) progress(done.fetch_add(count) + count, g.stations());
  });
}

std::uint64_t inversion_memory_need(std::uint64_t nd, std::uint64_t nc) {
  // G, its fill blocks, four cube vectors (model, its copy, right-hand side, diagonal), four
  // station vectors (data, field, field at the sweep's start, forward field), the station list,
  // and what the program makes of the model.
  return sizeof(double) * (nd * nc + 4 * nc + 4 * nd) +
         SensitivityColumns::fill_bytes(std::size_t(nd), std::size_t(nc)) +
         sizeof(prism::Station) * nd + kModelBytesPerCube * nc;
}

std::string inversion_refusal(const TMatrix<double>& d, const InversionRequest& r,
                              std::size_t capacity, std::uint64_t memory_available) {
  if (r.nd < 1) return "no hay datos: abra antes un archivo de estaciones";
  if (d.n_rows < unsigned(r.nd) || d.n_cols < 3)
    return format_text("faltan datos: se esperan %i estaciones con x, y y gravedad", r.nd);
  if (r.nx < 1 || r.ny < 1 || r.nz < 1 || r.size < 1) return "no hay grilla para modelo";
  if (!std::isfinite(r.zs)) return "la altura del sensor (Vôo) no es un numero finito";
  if (std::abs(r.zs) > io::kMaxStationCoordinate)
    return format_text("altura del sensor (Vôo) %g km fuera del limite de ±%.0f km", -r.zs,
                       io::kMaxStationCoordinate);
  if (r.niter < kFewestSweeps)
    return format_text("%i iteraciones: el minimo es %i", r.niter, kFewestSweeps);
  const std::uint64_t nc = std::uint64_t(r.nx) * std::uint64_t(r.ny) * std::uint64_t(r.nz);
  if (nc > capacity)
    return format_text("grilla de %llu cubos: el modelo admite como maximo %zu",
                       static_cast<unsigned long long>(nc), capacity);
  if (inversion_memory_need(std::uint64_t(r.nd), nc) > memory_available)
    return memory_refusal(std::uint64_t(r.nd), nc, memory_available);
  return {};
}

InversionOutcome invierte(const TMatrix<double>& d, const InversionRequest& r,
                          std::vector<CubeCorners>& Mod, int& nc, TMatrix<double>& Ggm,
                          std::uint64_t memory_available, const inversion::Observer& observer,
                          const inversion::BuildProgress& progress) {
  if (auto refusal = inversion_refusal(d, r, kModelCapacity, memory_available); !refusal.empty())
    return {std::move(refusal)};
  const prism::CubeGrid grid{0,    0,    0,   double(r.size), double(r.size), double(r.size),
                             r.nx, r.ny, r.nz};
  const std::size_t nd = std::size_t(r.nd), cubes = grid.cube_count();
  // The free memory may shrink between the check and the allocations.
  std::optional<Workspace> space;
  try {
    space.emplace(nd, cubes);
    Mod.reserve(cubes);
  } catch (const std::bad_alloc&) {
    return {memory_refusal(nd, cubes, available_memory())};
  }
  Workspace& w = *space;

  std::printf(" elementos=%zu\n", cubes);
  // A large run takes a while; the line should show before it starts.
  std::fflush(stdout);
  std::fprintf(stderr, "numero de datos igual a = %i\n", r.nd);

  float err = 0;
  inversion::SolveOutcome outcome;
  try {
    fill_sensitivity_columns(d, grid, r.zs, w.g, progress);
    for (std::size_t s = 0; s < nd; ++s) w.obs[s] = d[int(s)][2];
    std::fill(w.x.begin(), w.x.end(), inversion::start_density(w.obs));
    outcome = relax(w, r.niter, observer, err);
  } catch (const std::bad_alloc&) {
    return {memory_refusal(nd, cubes, available_memory())};
  }
  if (outcome.rule == inversion::StopRule::cancelled) return {{}, err, true};

  w.g.multiply(w.x, w.field);
  const auto finite = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  if (!finite(w.x) || !finite(w.field))
    return {"el resultado no es finito (NaN o infinito): no se guarda el modelo"};
  Ggm.set(unsigned(nd), 1);
  for (std::size_t s = 0; s < nd; ++s) Ggm[int(s)][0] = w.field[s];
  const model::CubeModel result{model::mesh_of_grid(grid), std::move(w.x)};
  if (Mod.size() < cubes) Mod.resize(cubes);
  write_corner_records(result, Mod);
  nc = int(cubes);
  return {{}, err, false, result};
}

}  // namespace orvanta::gui
