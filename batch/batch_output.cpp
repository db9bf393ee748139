#include "batch_output.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "pending_file.h"

namespace orvanta::batch {

std::string fixed_field(double value, int width, int decimals) {
  std::array<char, 64> buffer{};
  const int n = std::snprintf(buffer.data(), buffer.size(), "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return std::string(std::size_t(width), '*');
  return std::string(buffer.data(), std::size_t(n));
}

std::string free_number(double value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), end);
}

std::string cube_line(int parameter, double x, double y, double depth, double density) {
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), "%5d", parameter);
  std::string line = number.data();
  for (double v : {x, y, depth, density}) line += "  " + fixed_field(v, 8, 3);
  return line;
}

namespace {

using common::PendingFile;

std::string failure(const PendingFile& f) {
  return "não foi possível gravar \"" + f.target().string() + "\"";
}

}  // namespace

std::string write_results(const std::filesystem::path& folder,
                          std::span<const Observation> stations, const BatchResult& result) {
  PendingFile field(folder / "sale_teorica.xyz");
  for (std::size_t i = 0; i < stations.size(); ++i)
    field.stream() << ' ' << free_number(stations[i].x) << ' ' << free_number(stations[i].y) << ' '
                   << free_number(result.field[i]) << '\n';
  if (!field.written()) return failure(field);

  PendingFile cubes(folder / "cubos.xyz");
  const prism::CubeGrid& g = kBatchGrid;
  for (int k = 0; k < g.nz; ++k)
    for (int l = 0; l < g.ny; ++l)
      for (int m = 0; m < g.nx; ++m) {
        const std::size_t p = g.cube_index(m, l, k);
        cubes.stream() << cube_line(int(p) + 1, g.x_at(m) + 0.5 * g.dx, g.y_at(l) + 0.5 * g.dy,
                                    g.z_at(k) + 0.5 * g.dz, result.density[p])
                       << '\n';
      }
  if (!cubes.written()) return failure(cubes);

  if (!field.commit()) return failure(field);
  if (!cubes.commit()) return failure(cubes);
  return {};
}

}  // namespace orvanta::batch
