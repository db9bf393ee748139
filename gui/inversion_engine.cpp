#include "gui/inversion_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "common/format_text.h"
#include "gui/model_file.h"
#include "inversion/relaxation.h"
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

struct Workspace {
  DenseMatrix<double> g, a;
  std::vector<double> obs, b, x, field;

  Workspace(std::size_t nd, std::size_t nc)
      : g(nd, nc), a(nc, nc), obs(nd), b(nc), x(nc), field(nd) {}
};

// Prints every sweep's error and keeps the last two, which the closing lines need.
struct SweepLog {
  float previous = 0, last = 0;

  bool operator()(const inversion::IterationReport& report) {
    previous = last;
    last = static_cast<float>(report.error);
    std::fprintf(stderr, "error en vuelta =%i %f\n", report.iteration, report.error);
    return true;
  }
};

// Sweeps until niter or until the error stops falling; the model keeps the last sweep's update.
float relax(Workspace& w, int niter) {
  SweepLog log;
  const inversion::SolveOutcome outcome = inversion::relax(w.a, w.b, w.x, niter, std::ref(log));
  if (outcome.rule == inversion::StopRule::iteration_limit)
    std::fprintf(stderr, "completou Nº de iteraçoes =%i\n", niter);
  // An error equal to the one before ends the sweeps without a line.
  if (outcome.rule == inversion::StopRule::error_rose && log.last > log.previous)
    std::fprintf(stderr, "cerró vueltas por divergencia del error =%i %f\n", outcome.iterations,
                 double(log.last));
  return log.last;
}

}  // namespace

void fill_sensitivity_matrix(const TMatrix<double>& d, const prism::CubeGrid& grid, double zs,
                             DenseMatrix<double>& g) {
  // The corrected kernel is symmetric in x and y, so stations and cubes enter with x as the
  // first axis; exchanging both axes, as the program's first version did, changes only the
  // rounding.
  std::vector<prism::Station> stations(g.rows());
  for (std::size_t s = 0; s < g.rows(); ++s) stations[s] = {d[int(s)][0], d[int(s)][1], zs};
  prism::fill_sensitivity(grid, stations, prism::kScaleDesktop, {g.data(), g.rows() * g.cols()},
                          g.cols());
}

std::uint64_t inversion_memory_need(std::uint64_t nd, std::uint64_t nc) {
  // G (nd x nc), A (nc x nc), five vectors and the station list.
  return 8 * (nd * nc + nc * nc + 3 * nc + 2 * nd) + 24 * nd;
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
                          std::span<CubeCorners> Mod, int& nc, TMatrix<double>& Ggm,
                          std::uint64_t memory_available) {
  if (auto refusal = inversion_refusal(d, r, Mod.size(), memory_available); !refusal.empty())
    return {std::move(refusal)};
  const prism::CubeGrid grid{0,    0,    0,   double(r.size), double(r.size), double(r.size),
                             r.nx, r.ny, r.nz};
  const std::size_t nd = std::size_t(r.nd), cubes = grid.cube_count();
  // The free memory may shrink between the check and the allocation.
  std::optional<Workspace> space;
  try {
    space.emplace(nd, cubes);
  } catch (const std::bad_alloc&) {
    return {memory_refusal(nd, cubes, available_memory())};
  }
  Workspace& w = *space;

  std::printf(" elementos=%zu\n", cubes);
  // A large run takes a while; the line should show before it starts.
  std::fflush(stdout);
  std::fprintf(stderr, "numero de datos igual a = %i\n", r.nd);

  fill_sensitivity_matrix(d, grid, r.zs, w.g);

  for (std::size_t s = 0; s < nd; ++s) w.obs[s] = d[int(s)][2];
  std::fill(w.x.begin(), w.x.end(), inversion::start_density(w.obs));
  inversion::form_system_matrix(w.g, kRegularisation, w.a);
  inversion::form_right_hand_side(w.g, w.obs, w.b);

  const float err = relax(w, r.niter);

  inversion::forward_field(w.g, w.x, w.field);
  const auto finite = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
  };
  if (!finite(w.x) || !finite(w.field))
    return {"el resultado no es finito (NaN o infinito): no se guarda el modelo"};
  Ggm.set(unsigned(nd), 1);
  for (std::size_t s = 0; s < nd; ++s) Ggm[int(s)][0] = w.field[s];
  const model::CubeModel result{model::mesh_of_grid(grid), std::move(w.x)};
  write_corner_records(result, Mod);
  nc = int(cubes);
  return {{}, err};
}

}  // namespace orvanta::gui
