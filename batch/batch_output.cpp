#include "batch/batch_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/file_set.h"
#include "common/pending_file.h"
#include "common/results_folder.h"
#include "io/number.h"

namespace orvanta::batch {

std::string fixed_field(double value, int width, int decimals) {
  std::array<char, 64> buffer{};
  const int n = std::snprintf(buffer.data(), buffer.size(), "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return std::string(std::size_t(width), '*');
  return std::string(buffer.data(), std::size_t(n));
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

const std::string kField = "sale_teorica.xyz", kCubes = "cubos.xyz";

std::string failure(const std::filesystem::path& file) {
  return "não foi possível gravar \"" + file.string() + "\"";
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

void recover_abandoned_results(const std::filesystem::path& folder) {
  const common::ResultsFolder held(folder);
  for (const auto& name : {kField, kCubes}) common::remove_abandoned_temporaries(folder / name);
}

std::string write_results(const std::filesystem::path& folder,
                          std::span<const Observation> stations, const BatchResult& result) {
  if (!all_finite(result.field) || !all_finite(result.density))
    return "o resultado não é finito (NaN ou infinito): nenhum arquivo foi gravado";
  const common::ResultsFolder held(folder);
  if (held.busy())
    return "a pasta \"" + folder.string() +
           "\" está em uso por outra execução; nada foi gravado (espere que ela termine)";
  common::FileSet files(held, {kField, kCubes});
  if (!files.ready()) return failure(folder / kField);

  PendingFile field(files.staged(kField));
  for (std::size_t i = 0; i < stations.size(); ++i)
    field.stream() << ' ' << io::shortest_text(stations[i].x) << ' '
                   << io::shortest_text(stations[i].y) << ' ' << io::shortest_text(result.field[i])
                   << '\n';
  if (!field.written() || !field.commit()) return failure(folder / kField);

  PendingFile cubes(files.staged(kCubes));
  const model::TensorMesh& mesh = result.mesh;
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  for (int k = 0; k < mesh.nz(); ++k)
    for (int l = 0; l < mesh.ny(); ++l)
      for (int m = 0; m < mesh.nx(); ++m) {
        const std::size_t p = mesh.cell_index(m, l, k);
        cubes.stream() << cube_line(int(p) + 1, xc[std::size_t(m)], yc[std::size_t(l)],
                                    zc[std::size_t(k)], result.density[p])
                       << '\n';
      }
  if (!cubes.written() || !cubes.commit()) return failure(folder / kCubes);

  if (const auto replaced = files.commit()) return failure(replaced->path);
  return {};
}

}  // namespace orvanta::batch
