// Sensitivity rows of every kind of datum on one thread, per station-cell pair: the vertical
// attraction, the six gradient components, the field components of a remanent magnetisation
// and the total-field anomaly per unit susceptibility in a southern-hemisphere field, over
// 10,000 cells seen from airborne stations. With --write-problem=DIR it writes the mesh, a
// few stations, the kinds and their rows there, so that bench/prism_vs_choclo can time
// choclo's prism functions on the same pairs and compare their entries with these.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "prism_kernel.h"
#include "prism_magnetic.h"
#include "row_kind.h"
#include "sensitivity.h"

namespace {

using namespace orvanta::prism;

constexpr int kStations = 500;
constexpr std::size_t kWrittenStations = 50;
constexpr CubeGrid kGrid{0, 0, 0, 2, 2, 1, 50, 40, 5};  // 100 x 80 km, 5 km deep, 10,000 cells

std::vector<double> faces(double origin, double width, int count) {
  std::vector<double> f;
  for (int m = 0; m <= count; ++m) f.push_back(origin + m * width);
  return f;
}

const std::vector<double> kX = faces(kGrid.x0, kGrid.dx, kGrid.nx);
const std::vector<double> kY = faces(kGrid.y0, kGrid.dy, kGrid.ny);
const std::vector<double> kZ = faces(kGrid.z0, kGrid.dz, kGrid.nz);
const NodeAxes kAxes{kX, kY, kZ};

// Flown 120 m above the ground, scattered over the mesh.
const std::vector<Station>& stations() {
  static const std::vector<Station> s = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(0, 100), uy(0, 80);
    std::vector<Station> v(kStations);
    for (auto& st : v) st = {ux(rng), uy(rng), -0.12};
    return v;
  }();
  return s;
}

// A kind, and what the peer needs to compute it: `along` and `magnetisation` (A/m per unit of
// the property) for the magnetic kinds.
struct Kind {
  std::string name;
  RowKind row;
  Vector3 along{0, 0, 0}, magnetisation{0, 0, 0};
};

std::vector<Kind> kinds() {
  std::vector<Kind> k{{"gz", vertical_attraction_row(kScaleDesktop)},
                      {"gxx", gravity_gradient_row(GradientComponent::xx)},
                      {"gxy", gravity_gradient_row(GradientComponent::xy)},
                      {"gxz", gravity_gradient_row(GradientComponent::xz)},
                      {"gyy", gravity_gradient_row(GradientComponent::yy)},
                      {"gyz", gravity_gradient_row(GradientComponent::yz)},
                      {"gzz", gravity_gradient_row(GradientComponent::zz)}};
  const Vector3 remanent{0.3, -0.5, 0.8};
  const Vector3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const char* names[] = {"bx", "by", "bz"};
  for (int a = 0; a < 3; ++a)
    k.push_back({names[a], magnetic_row(axes[a], remanent), axes[a], remanent});
  const Vector3 u = field_direction(-62, -18);
  const Vector3 field{27000 * u.x, 27000 * u.y, 27000 * u.z};
  k.push_back({"tmi", susceptibility_row(field, field), u, induced_magnetisation(1, field)});
  return k;
}

void Rows(benchmark::State& state, const RowKind& kind) {
  std::vector<double> out(stations().size() * kAxes.cell_count());
  for (auto _ : state) {
    fill_sensitivity(kAxes, stations(), kind, std::span<double>(out), kAxes.cell_count(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  const double pairs = double(stations().size()) * double(kAxes.cell_count());
  state.counters["pairs"] = pairs;
  // Seconds per station-cell pair shown with an SI prefix: "5.1n" is 5.1 ns.
  state.counters["per_pair"] = benchmark::Counter(
      pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void write_values(const std::filesystem::path& path, const std::vector<double>& v) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(double)));
}

// mesh.txt: the faces along x, y and depth, a line each; stations.txt: x y z per line, km;
// kinds.txt: name, along and magnetisation per line; NAME.bin: the rows of those stations, in
// doubles, cells numbered x fastest, then y, then depth.
void write_problem(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream mesh(dir / "mesh.txt"), st(dir / "stations.txt"), kd(dir / "kinds.txt");
  mesh.precision(17), st.precision(17), kd.precision(17);
  for (const auto* axis : {&kX, &kY, &kZ}) {
    for (double f : *axis) mesh << f << ' ';
    mesh << '\n';
  }
  const std::vector<Station> written(stations().begin(), stations().begin() + kWrittenStations);
  for (const Station& s : written) st << s.x << ' ' << s.y << ' ' << s.z << '\n';
  for (const Kind& k : kinds()) {
    kd << k.name << ' ' << k.along.x << ' ' << k.along.y << ' ' << k.along.z << ' '
       << k.magnetisation.x << ' ' << k.magnetisation.y << ' ' << k.magnetisation.z << '\n';
    std::vector<double> rows(written.size() * kAxes.cell_count());
    fill_sensitivity(kAxes, written, k.row, std::span<double>(rows), kAxes.cell_count(), 1);
    write_values(dir / (k.name + ".bin"), rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* prefix = "--write-problem=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
      write_problem(argv[i] + std::strlen(prefix));
      return 0;
    }
  for (const Kind& k : kinds())
    benchmark::RegisterBenchmark(("Rows/" + k.name).c_str(), Rows, k.row)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
