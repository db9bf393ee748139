// The model and data tables: what each column holds, the round trip of the model table, and the
// refusals of a model table that does not describe a mesh.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "io/csv_tables.h"
#include "io/failure.h"
#include "io/line_reader.h"
#include "io/number.h"
#include "model_files_fixture.h"
#include "test_support.h"

namespace orvanta::io {
namespace {

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> out;
  for (auto field : split_fields(line)) out.push_back(parse_number(field).value());
  return out;
}

TEST(ModelCsv, RowsHoldCellCentreDepthSizeAndDensity) {
  const test::ScratchFolder folder;
  const model::CubeModel model = test::indexed_model(test::uneven_mesh());
  write_model_csv(folder / "model.csv", model);
  const auto lines = test::lines_of(test::file_text(folder / "model.csv"));
  ASSERT_EQ(lines.size(), 2 + model.mesh.cell_count());
  EXPECT_EQ(lines[0].substr(0, 2), "# ");
  for (const char* unit : {"km", "below the ground", "kg/m^3", "gz"})
    EXPECT_NE(lines[0].find(unit), std::string::npos) << unit;
  EXPECT_EQ(lines[1], "x_km,y_km,depth_km,dx_km,dy_km,dz_km,density_kg_m3");
  // The second row is the cell east of the first; the mesh's top lies 0.12 km above the ground.
  const std::vector<double> second = numbers_of(lines[3]);
  const std::vector<double> expected = {-0.75, 3.65, -0.095, 0.2, 0.3, 0.05, -140};
  ASSERT_EQ(second.size(), expected.size());
  for (std::size_t c = 0; c < expected.size(); ++c) EXPECT_NEAR(second[c], expected[c], 1e-12);
  // The last row is the deepest cell of the north-east corner.
  const std::vector<double> last = numbers_of(lines.back());
  EXPECT_NEAR(last[2], 0.155, 1e-12);
  EXPECT_EQ(last[6], 2000 + 200 + 30 - 150);
}

TEST(ModelCsv, RoundTrips) {
  const model::TensorMesh meshes[] = {
      test::uneven_mesh(),
      model::padded_mesh(-3.3, 7.1, 12.0, 15.5, {.cell = 0.7, .depth = 4, .padding = 4}),
      {2, 3, 0, {1}, {1}, {1}},
  };
  for (const auto& mesh : meshes) {
    const test::ScratchFolder folder;
    const model::CubeModel model = test::indexed_model(mesh);
    write_model_csv(folder / "model.csv", model);
    const model::CubeModel back = read_model_csv(folder / "model.csv");
    EXPECT_EQ(back.density, model.density);
    EXPECT_NEAR(back.mesh.x0, mesh.x0, 1e-12);
    EXPECT_NEAR(back.mesh.y0, mesh.y0, 1e-12);
    EXPECT_NEAR(back.mesh.z0, mesh.z0, 1e-12);
    EXPECT_EQ(back.mesh.dx, mesh.dx);
    EXPECT_EQ(back.mesh.dy, mesh.dy);
    EXPECT_EQ(back.mesh.dz, mesh.dz);
  }
}

struct BadTable {
  const char* name;
  const char* text;
  long line;
  const char* problem;
};

// ctest lists the case by its name rather than its bytes.
void PrintTo(const BadTable& c, std::ostream* out) { *out << c.name; }

class ModelCsvRefusal : public ::testing::TestWithParam<BadTable> {};

TEST_P(ModelCsvRefusal, NamesTheLine) {
  const test::ScratchFolder folder;
  const auto path = folder.write("model.csv", GetParam().text);
  try {
    read_model_csv(path);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.path(), path);
    EXPECT_EQ(failure.line(), GetParam().line);
    EXPECT_NE(failure.problem().find(GetParam().problem), std::string::npos) << failure.what();
  }
}

#define ORVANTA_HEADER "x_km,y_km,depth_km,dx_km,dy_km,dz_km,density_kg_m3\n"
INSTANTIATE_TEST_SUITE_P(
    BadTables, ModelCsvRefusal,
    ::testing::Values(BadTable{"OtherColumns", "# units\nx,y,z,dx,dy,dz,rho\n", 2, "column names"},
                      BadTable{"NoCell", "# units\n" ORVANTA_HEADER, 0, "holds no cell"},
                      BadTable{"SixFields", ORVANTA_HEADER "0.5,0.5,0.5,1,1,1\n", 2, "6 fields"},
                      BadTable{"NotANumber", ORVANTA_HEADER "0.5,0.5,0.5,1,1,1,dense\n", 2,
                               "density_kg_m3 \"dense\" is not a number"},
                      BadTable{"RowsSwapped",
                               ORVANTA_HEADER "0.5,0.5,0.5,1,1,1,10\n1.5,0.5,0.5,1,1,1,20\n"
                                              "1.5,1.5,0.5,1,1,1,40\n0.5,1.5,0.5,1,1,1,30\n",
                               4, "x_km 1.5 is not that of cell (1, 2, 1)"},
                      BadTable{"PartLayer",
                               ORVANTA_HEADER "0.5,0.5,0.5,1,1,1,10\n1.5,0.5,0.5,1,1,1,20\n"
                                              "0.5,0.5,1.5,1,1,1,30\n",
                               0, "3 rows do not make whole layers of 2 x 1"},
                      BadTable{"ZeroSize", ORVANTA_HEADER "0.5,0.5,0.5,0,1,1,10\n", 2,
                               "dx_km 0 is not a positive cell size"},
                      BadTable{"NegativeSizeFirst", ORVANTA_HEADER "0,0,2,4,-4,4,300\n", 2,
                               "dy_km -4 is not a positive cell size"}),
    [](const auto& named) { return std::string(named.param.name); });
#undef ORVANTA_HEADER

model::Survey two_stations(std::string projection) {
  model::Survey survey;
  survey.stations = {{1.5, -2.25, -0.0004, 2.5, 0.5}, {10, 20, 0, -1.2, 0.3}};
  survey.projection = std::move(projection);
  return survey;
}

TEST(DataCsv, RowsHoldHeightUpResidualAndNormalisedResidual) {
  const test::ScratchFolder folder;
  const std::vector<double> predicted = {1.5, -0.6};
  write_data_csv(folder / "data.csv", two_stations("+proj=tmerc +lat_0=-25 +lon_0=28 +units=km"),
                 predicted);
  const auto lines = test::lines_of(test::file_text(folder / "data.csv"));
  ASSERT_EQ(lines.size(), 5u);
  for (const char* unit : {"mGal", "gz positive down", "above the ground", "km"})
    EXPECT_NE(lines[0].find(unit), std::string::npos) << unit;
  EXPECT_EQ(lines[1], "# projection of x and y: +proj=tmerc +lat_0=-25 +lon_0=28 +units=km");
  EXPECT_EQ(lines[2],
            "x_km,y_km,height_km,observed_mGal,uncertainty_mGal,predicted_mGal,residual_mGal,"
            "normalised_residual");
  // A station 0.4 m above the ground, 1 mGal above its prediction at 0.5 mGal uncertainty, and
  // one on the ground, 0.6 mGal below its prediction at 0.3 mGal.
  const std::vector<std::vector<double>> expected = {{1.5, -2.25, 0.0004, 2.5, 0.5, 1.5, 1, 2},
                                                     {10, 20, 0, -1.2, 0.3, -0.6, -0.6, -2}};
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const std::vector<double> row = numbers_of(lines[3 + s]);
    ASSERT_EQ(row.size(), expected[s].size());
    for (std::size_t c = 0; c < row.size(); ++c)
      EXPECT_NEAR(row[c], expected[s][c], 1e-12) << "station " << s << ", column " << c;
  }
  EXPECT_EQ(lines[4].substr(0, 8), "10,20,0,");  // a height of 0, not -0
}

TEST(DataCsv, NoProjectionLineForStationsGivenInKm) {
  const test::ScratchFolder folder;
  write_data_csv(folder / "data.csv", two_stations(""), std::vector<double>{0, 0});
  const auto lines = test::lines_of(test::file_text(folder / "data.csv"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 5), "x_km,");
}

}  // namespace
}  // namespace orvanta::io
