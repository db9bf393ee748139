// Makes a synthetic survey for timing and scoring an inversion: the vertical attraction of two
// buried blocks at stations on a jittered lattice, with Gaussian noise of a stated sigma.
//
// The model, in an otherwise empty half-space, on a mesh of 20 x 20 x 10 cubes of 1 km from
// (0, 0, 0) (x, y horizontal, depth growing down, km):
//   shallow: +300 kg/m^3 from x 4 to 8, y 5 to 10, depth 1 to 4 km;
//   deep:    -200 kg/m^3 from x 12 to 17, y 11 to 16, depth 4 to 8 km.
// Stations lie 0.1 km above the ground, inside the mesh's footprint; gz in mGal, positive down.
//
// Files written into --out:
//   survey.csv      x,y,height,gz,sigma (km, km, km above the ground, mGal, mGal)
//   mesh.msh        the mesh as a UBC-GIF tensor mesh (metres, elevation up)
//   true_model.csv  the true density of every cell, as orvanta_invert writes model.csv
//   blocks.csv      name,x_min,x_max,y_min,y_max,depth_min,depth_max,density (km, kg/m^3)
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <random>
#include <vector>

#include "common/format_text.h"
#include "common/pending_file.h"
#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/ubc_mesh.h"
#include "model/cube_model.h"
#include "prism/prism_kernel.h"

namespace {

namespace fs = std::filesystem;
using orvanta::common::format_text;

struct Block {
  const char* name;
  double x_min, x_max, y_min, y_max, depth_min, depth_max;
  double density;  // kg/m^3
};

constexpr Block kBlocks[] = {
    {"shallow", 4, 8, 5, 10, 1, 4, 300.0},
    {"deep", 12, 17, 11, 16, 4, 8, -200.0},
};
constexpr int kCellsAcross = 20, kCellsDown = 10;
constexpr double kCell = 1.0;           // km
constexpr double kStationHeight = 0.1;  // km above the ground
constexpr double kJitter = 0.3;         // of the lattice spacing, either way

// Uniform in [0, 1) from the generator's raw bits, so that every standard library makes the
// same survey from one seed.
double unit_uniform(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

// Standard normal by the Box-Muller transform (Box and Muller 1958), for the same reason.
double unit_normal(std::mt19937_64& rng) {
  const double u = 1.0 - unit_uniform(rng);  // (0, 1]: the logarithm stays finite
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * unit_uniform(rng));
}

struct Point {
  double x, y;
};

// N stations, one in each of N lattice slots picked at random over a square of `side` km, each
// moved from its slot's centre by up to kJitter spacings: even cover without aligned rows.
std::vector<Point> jittered_lattice(int count, double side, std::mt19937_64& rng) {
  const int cols = static_cast<int>(std::ceil(std::sqrt(double(count))));
  const int rows = (count + cols - 1) / cols;
  std::vector<int> slots(std::size_t(cols) * std::size_t(rows));
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<int>(i);
  for (std::size_t i = slots.size() - 1; i > 0; --i)
    std::swap(slots[i], slots[static_cast<std::size_t>(unit_uniform(rng) * double(i + 1))]);
  const double sx = side / cols, sy = side / rows;
  std::vector<Point> points;
  for (int k = 0; k < count; ++k) {
    const int slot = slots[std::size_t(k)];
    const double jx = (2 * unit_uniform(rng) - 1) * kJitter,
                 jy = (2 * unit_uniform(rng) - 1) * kJitter;
    points.push_back({(slot % cols + 0.5 + jx) * sx, (slot / cols + 0.5 + jy) * sy});
  }
  return points;
}

orvanta::model::CubeModel true_model() {
  orvanta::model::CubeModel model;
  auto& mesh = model.mesh;
  mesh.dx.assign(kCellsAcross, kCell);
  mesh.dy.assign(kCellsAcross, kCell);
  mesh.dz.assign(kCellsDown, kCell);
  model.density.assign(mesh.cell_count(), 0.0);
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        for (const Block& b : kBlocks)
          if (xc[i] > b.x_min && xc[i] < b.x_max && yc[j] > b.y_min && yc[j] < b.y_max &&
              zc[k] > b.depth_min && zc[k] < b.depth_max)
            model.density[mesh.cell_index(i, j, k)] = b.density;
  return model;
}

void commit(orvanta::common::PendingFile& file) {
  if (!file.written() || !file.commit())
    throw orvanta::io::Failure(file.target(), 0, "cannot be written");
}

void write_survey(const fs::path& path, int count, double sigma, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const auto points = jittered_lattice(count, kCellsAcross * kCell, rng);
  orvanta::common::PendingFile file(path);
  auto& out = file.stream();
  out << format_text(
      "# two buried blocks, seed %llu, noise sigma %g mGal; x, y, height in km "
      "(height above the ground), gz and sigma in mGal, gz positive down\n",
      static_cast<unsigned long long>(seed), sigma);
  out << "x,y,height,gz,sigma\n";
  for (const Point& p : points) {
    double gz = 0;
    for (const Block& b : kBlocks)
      gz += b.density * paralelepipedo_grav(p.x, p.y, -kStationHeight, b.x_min, b.y_min,
                                            b.depth_min, b.x_max, b.y_max, b.depth_max);
    gz += sigma * unit_normal(rng);
    out << format_text("%.6f,%.6f,%.3f,%.6f,%g\n", p.x, p.y, kStationHeight, gz, sigma);
  }
  commit(file);
}

void write_blocks(const fs::path& path) {
  orvanta::common::PendingFile file(path);
  auto& out = file.stream();
  out << "# the true blocks: km (depth positive down), kg/m^3\n";
  out << "name,x_min,x_max,y_min,y_max,depth_min,depth_max,density\n";
  for (const Block& b : kBlocks)
    out << format_text("%s,%g,%g,%g,%g,%g,%g,%g\n", b.name, b.x_min, b.x_max, b.y_min, b.y_max,
                       b.depth_min, b.depth_max, b.density);
  commit(file);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Synthetic survey over two buried blocks, with the mesh and the true model.",
               "orvanta_make_two_block_survey");
  int stations = 500;
  double sigma = 0.2;
  std::uint64_t seed = 20261216;
  std::string out = ".";
  app.add_option("--stations", stations, "Number of stations")
      ->check(CLI::Range(4, 10'000'000))
      ->capture_default_str();
  app.add_option("--sigma", sigma, "Standard deviation of the added noise, mGal")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--seed", seed, "Seed of the station positions and the noise")
      ->capture_default_str();
  app.add_option("--out", out, "Folder of the files")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  try {
    fs::create_directories(out);
    const auto model = true_model();
    write_survey(fs::path(out) / "survey.csv", stations, sigma, seed);
    orvanta::io::write_ubc_mesh(fs::path(out) / "mesh.msh", model.mesh);
    orvanta::io::write_model_csv(fs::path(out) / "true_model.csv", model);
    write_blocks(fs::path(out) / "blocks.csv");
  } catch (const orvanta::io::Failure& e) {
    std::cerr << "orvanta_make_two_block_survey: " << e.path().string() << ": " << e.problem()
              << '\n';
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::cerr << "orvanta_make_two_block_survey: " << e.what() << '\n';
    return 1;
  }
}
