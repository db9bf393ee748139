// What "Arquivo/Exportar" writes, read back through the io layer's readers or as plain text.
#include "gui/exports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace orvanta::gui {
namespace {

namespace fs = std::filesystem;

// Three cells along x, two along y, two layers; densities of both signs.
model::CubeModel small_model() {
  model::TensorMesh mesh{10, 20, 0, {1, 1, 2}, {0.5, 0.5}, {1, 3}};
  return {mesh, {300, -150, 0, 12.5, 2670, -1, 7, 8, 9, 10, 11, -2000}};
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) v.push_back(std::stod(field));
  return v;
}

TEST(Exports, NamesGetTheirFormatsExtension) {
  struct Case {
    const char* chosen;
    ModelFormat format;
    std::vector<fs::path> written;
  };
  const Case cases[] = {
      {"out/m", ModelFormat::ubc, {"out/m.msh", "out/m.den"}},
      {"out/m.msh", ModelFormat::ubc, {"out/m.msh", "out/m.den"}},
      {"out/m.den", ModelFormat::ubc, {"out/m.msh", "out/m.den"}},
      {"m.v2", ModelFormat::ubc, {"m.v2.msh", "m.v2.den"}},
      {"m", ModelFormat::vtr, {"m.vtr"}},
      {"m.vtr", ModelFormat::vtr, {"m.vtr"}},
      {"m.txt", ModelFormat::csv, {"m.txt.csv"}},
      {"m.csv", ModelFormat::csv, {"m.csv"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(model_export_paths(c.chosen, c.format), c.written) << c.chosen;
  EXPECT_EQ(data_export_path("dados"), fs::path("dados.csv"));
  EXPECT_EQ(data_export_path("dados.csv"), fs::path("dados.csv"));
  EXPECT_EQ(picture_export_path("cubos"), fs::path("cubos.png"));
  EXPECT_EQ(picture_export_path("cubos.png"), fs::path("cubos.png"));
}

TEST(Exports, ModelReadsBackThroughTheReadersWithDensitiesInGramsPerCubicCentimetreForUbc) {
  const test::ScratchFolder folder;
  const model::CubeModel model = small_model();

  const auto ubc = export_model(model, ModelFormat::ubc, folder / "modelo");
  ASSERT_EQ(ubc.size(), 2u);
  const model::TensorMesh mesh = io::read_ubc_mesh(ubc[0]);
  EXPECT_EQ(mesh.dx, model.mesh.dx);
  EXPECT_EQ(mesh.dy, model.mesh.dy);
  EXPECT_EQ(mesh.dz, model.mesh.dz);
  EXPECT_DOUBLE_EQ(mesh.x0, 10);
  EXPECT_DOUBLE_EQ(mesh.y0, 20);
  const auto back = io::read_ubc_density(ubc[1], mesh);
  for (std::size_t c = 0; c < model.density.size(); ++c)
    EXPECT_NEAR(back.density[c], model.density[c], 1e-9) << "cell " << c;
  // 2670 kg/m^3 is 2.67 g/cm^3; GRAV3D's files run depth fastest, so the cell (0, 0, 0) of
  // 300 kg/m^3 comes first and the cell below it (0, 0, 1) of 7 kg/m^3 second.
  const auto lines = test::lines_of(test::file_text(ubc[1]));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(std::stod(lines[0]), 0.3);
  EXPECT_DOUBLE_EQ(std::stod(lines[1]), 0.007);

  const auto csv = export_model(model, ModelFormat::csv, folder / "modelo.csv");
  EXPECT_EQ(io::read_model_csv(csv.at(0)).density, model.density);
}

TEST(Exports, UbcModelRefusedLeavesAnEarlierMeshFileAsItWas) {
  const test::ScratchFolder folder;
  const fs::path earlier = folder.write("modelo.msh", "earlier mesh\n");
  model::CubeModel model = small_model();
  model.density[4] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(export_model(model, ModelFormat::ubc, folder / "modelo"), io::Failure);
  EXPECT_EQ(test::file_text(earlier), "earlier mesh\n");
  EXPECT_FALSE(fs::exists(folder / "modelo.den"));
}

TEST(Exports, DataTableHoldsObservedFittedAndResidualPerStation) {
  const test::ScratchFolder folder;
  TMatrix<double> d(3, 3), field(3, 1);
  const double rows[3][3] = {{1, 2, 10}, {3, 4, -5}, {5.5, 6, 0}};
  const double fitted[3] = {9.5, -5.25, 0.125};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) d[r][c] = rows[r][c];
    field[r][0] = fitted[r];
  }
  // A sensor 0.5 km above the ground: the stations lie at depth -0.5.
  const model::Survey survey = relaxation_survey(d, -0.5);
  const fs::path path = export_data(survey, field, folder / "dados");
  EXPECT_EQ(path, folder / "dados.csv");

  std::vector<std::vector<double>> table;
  for (const auto& line : test::lines_of(test::file_text(path)))
    if (!line.empty() && line[0] != '#' && line[0] != 'x') table.push_back(numbers_of(line));
  ASSERT_EQ(table.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    // x, y, height, observed, uncertainty, fitted, residual, normalised residual; the
    // uncertainty is the dialog's default 0.05 mGal + 2 % of |g|.
    const double sigma = 0.05 + 0.02 * std::abs(rows[r][2]);
    const double residual = rows[r][2] - fitted[r];
    const std::vector<double> expected = {rows[r][0], rows[r][1], 0.5,      rows[r][2],
                                          sigma,      fitted[r],  residual, residual / sigma};
    ASSERT_EQ(table[r].size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c)
      EXPECT_NEAR(table[r][c], expected[c], 1e-12) << "station " << r << ", column " << c;
  }

  TMatrix<double> short_field(2, 1);
  EXPECT_THROW(export_data(survey, short_field, folder / "curto.csv"), io::Failure);
  EXPECT_FALSE(fs::exists(folder / "curto.csv"));
}

}  // namespace
}  // namespace orvanta::gui
