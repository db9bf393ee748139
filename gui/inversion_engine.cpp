#include "inversion_engine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <vector>

#include <unistd.h>

#include "format_text.h"
#include "inversion_steps.h"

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

struct Workspace {
  DenseMatrix g, a;
  std::vector<double> obs, b, x, ax, field;

  Workspace(std::size_t nd, std::size_t nc)
      : g(nd, nc), a(nc, nc), obs(nd), b(nc), x(nc), ax(nc), field(nd) {}
};

// Corner coordinates of every cube, in the corner order of CubeCorners.
void write_cube_geometry(const prism::CubeGrid& g, std::span<CubeCorners> Mod) {
  for (int k = 0; k < g.nz; ++k)
    for (int l = 0; l < g.ny; ++l)
      for (int m = 0; m < g.nx; ++m) {
        const double x0 = g.x_at(m), x1 = g.x_at(m + 1), y0 = g.y_at(l), y1 = g.y_at(l + 1);
        const double z0 = g.z_at(k), z1 = g.z_at(k + 1);
        const double corners[8][3] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
                                      {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}};
        CubeCorners& cube = Mod[g.cube_index(m, l, k)];
        for (int n = 0; n < 8; ++n)
          for (int v = 0; v < 3; ++v) cube[n][v] = static_cast<float>(corners[n][v]);
      }
}

// Sweeps until niter or until the error stops falling; the model keeps the last sweep's update.
float relax(Workspace& w, int niter) {
  const float omega = relaxation_factor(niter);
  float prev = 0, err = 0;
  int it = 1;
  for (; it <= niter; ++it) {
    relaxation_sweep(w.a, w.b, w.x, omega);
    err = normal_residual_error(w.a, w.b, w.x, w.ax);
    std::fprintf(stderr, "error en vuelta =%i %f\n", it, double(err));
    if (it > 1 && err >= prev) break;
    prev = err;
  }
  if (it > niter) std::fprintf(stderr, "completou Nº de iteraçoes =%i\n", niter);
  if (err > prev)
    std::fprintf(stderr, "cerró vueltas por divergencia del error =%i %f\n", it, double(err));
  return err;
}

}  // namespace

std::uint64_t inversion_memory_need(std::uint64_t nd, std::uint64_t nc) {
  // G (nd x nc), A (nc x nc), five vectors and the station list.
  return 8 * (nd * nc + nc * nc + 3 * nc + 2 * nd) + 24 * nd;
}

std::uint64_t available_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit)
    if (key == "MemAvailable:") return kilobytes * 1024;
  return std::uint64_t(sysconf(_SC_AVPHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGESIZE));
}

std::string inversion_refusal(const TMatrix<double>& d, const InversionRequest& r,
                              std::size_t capacity, std::uint64_t memory_available) {
  if (r.nd < 1) return "no hay datos: abra antes un archivo de estaciones";
  if (d.n_rows < unsigned(r.nd) || d.n_cols < 3)
    return format_text("faltan datos: se esperan %i estaciones con x, y y gravedad", r.nd);
  if (r.nx < 1 || r.ny < 1 || r.nz < 1 || r.size < 1) return "no hay grilla para modelo";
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

  write_cube_geometry(grid, Mod);
  fill_sensitivity_matrix(d, grid, r.zs, w.g);
  nc = int(cubes);

  for (std::size_t s = 0; s < nd; ++s) w.obs[s] = d[int(s)][2];
  std::fill(w.x.begin(), w.x.end(), start_density(w.obs));
  form_system_matrix(w.g, kRegularisation, w.a);
  form_right_hand_side(w.g, w.obs, w.b);

  const float err = relax(w, r.niter);

  forward_field(w.g, w.x, w.field);
  Ggm.set(unsigned(nd), 1);
  for (std::size_t s = 0; s < nd; ++s) Ggm[int(s)][0] = w.field[s];
  for (std::size_t c = 0; c < cubes; ++c)
    for (auto& corner : Mod[c]) corner[3] = static_cast<float>(w.x[c]);
  return {{}, err};
}

}  // namespace orvanta::gui
