// The UBC-GIF mesh and model files: a fixture written by hand in the layout the GRAV3D manual
// documents (repeat form "n*w", metres, elevation of the top, values vertical fastest, then
// easting, then northing), round trips, and the refusals of bad files.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/number.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "model_files_fixture.h"
#include "test_support.h"

namespace orvanta::io {
namespace {

const std::filesystem::path kFixtures = ORVANTA_FIXTURES "/io";

void expect_same_mesh(const model::TensorMesh& a, const model::TensorMesh& b) {
  constexpr double kTolerance = 1e-12;  // km; the metres in the file are converted once each way
  EXPECT_NEAR(a.x0, b.x0, kTolerance);
  EXPECT_NEAR(a.y0, b.y0, kTolerance);
  EXPECT_NEAR(a.z0, b.z0, kTolerance);
  const std::pair<const std::vector<double>*, const std::vector<double>*> axes[] = {
      {&a.dx, &b.dx}, {&a.dy, &b.dy}, {&a.dz, &b.dz}};
  for (const auto& [wa, wb] : axes) {
    ASSERT_EQ(wa->size(), wb->size());
    for (std::size_t n = 0; n < wa->size(); ++n) EXPECT_NEAR((*wa)[n], (*wb)[n], kTolerance);
  }
}

TEST(UbcMeshFile, DocumentedLayoutReadsIntoKmWithDepthDown) {
  const model::TensorMesh mesh = read_ubc_mesh(kFixtures / "ubc_mesh.msh");
  EXPECT_TRUE(model::mesh_problem(mesh).empty());
  EXPECT_DOUBLE_EQ(mesh.x0, -0.35);
  EXPECT_DOUBLE_EQ(mesh.y0, -0.4);
  EXPECT_DOUBLE_EQ(mesh.z0, -0.12);  // top at 120 m elevation: 0.12 km above the ground
  EXPECT_EQ(mesh.dx, (std::vector<double>{0.2, 0.1, 0.05, 0.05, 0.2}));
  EXPECT_EQ(mesh.dy, (std::vector<double>{0.1, 0.05, 0.05, 0.1}));
  EXPECT_EQ(mesh.dz, (std::vector<double>{0.025, 0.025, 0.05}));
}

// The GRAV3D manual's example mesh: 50 x 50 x 25 m core cells, three padding cells on every
// side but the top. Its text gives the counts as 26 27 23, the other way round from what its
// width lines hold; the fixture gives the counts its width lines hold.
TEST(UbcMeshFile, ManualExampleSpansItsPaddedExtent) {
  const model::TensorMesh mesh = read_ubc_mesh(kFixtures / "ubc_mesh_manual_example.msh");
  ASSERT_EQ(mesh.nx(), 27);
  ASSERT_EQ(mesh.ny(), 26);
  ASSERT_EQ(mesh.nz(), 23);
  EXPECT_DOUBLE_EQ(mesh.dx[3], 0.05);
  EXPECT_DOUBLE_EQ(mesh.dz[19], 0.025);
  EXPECT_DOUBLE_EQ(mesh.dz[22], 0.2);
  // 1750 m east from -350 m, 1700 m north from -400 m, 850 m down from elevation 0.
  EXPECT_NEAR(mesh.x_nodes().back(), 1.4, 1e-12);
  EXPECT_NEAR(mesh.y_nodes().back(), 1.3, 1e-12);
  EXPECT_EQ(mesh.z0, 0);
  EXPECT_NEAR(mesh.z_nodes().back(), 0.85, 1e-12);
}

TEST(UbcModelFile, DocumentedOrderIsVerticalFastestThenEastingThenNorthing) {
  const model::TensorMesh mesh = read_ubc_mesh(kFixtures / "ubc_mesh.msh");
  // The fixture's value at northing j, easting i, layer k from the top (from 1) is "jik".
  const std::vector<double> values = read_ubc_model(kFixtures / "ubc_model.den", mesh);
  ASSERT_EQ(values.size(), mesh.cell_count());
  for (int k = 0; k < mesh.nz(); ++k)
    for (int j = 0; j < mesh.ny(); ++j)
      for (int i = 0; i < mesh.nx(); ++i)
        EXPECT_EQ(values[mesh.cell_index(i, j, k)], 100 * (j + 1) + 10 * (i + 1) + (k + 1))
            << "cell " << i << ", " << j << ", " << k;
}

TEST(UbcMeshFile, WrittenInMetresWithTheElevationOfTheTop) {
  const test::ScratchFolder folder;
  write_ubc_mesh(folder / "mesh.msh", test::uneven_mesh());
  const auto lines = test::lines_of(test::file_text(folder / "mesh.msh"));
  const std::vector<std::string> expected = {"4 3 3", "-1250 3500 120", "400 200 200 500",
                                             "300 600 900", "50 100 250"};
  EXPECT_EQ(lines, expected);
}

TEST(UbcMeshFile, RoundTrips) {
  const model::TensorMesh meshes[] = {
      test::uneven_mesh(),
      model::padded_mesh(-3.3, 7.1, 12.0, 15.5, {.cell = 0.7, .depth = 4, .padding = 4}),
  };
  for (const auto& mesh : meshes) {
    const test::ScratchFolder folder;
    write_ubc_mesh(folder / "mesh.msh", mesh);
    expect_same_mesh(read_ubc_mesh(folder / "mesh.msh"), mesh);
  }
}

TEST(UbcMeshFile, TopOnTheGroundIsElevationZeroNotMinusZero) {
  const test::ScratchFolder folder;
  model::TensorMesh mesh = test::uneven_mesh();
  mesh.z0 = 0;
  write_ubc_mesh(folder / "mesh.msh", mesh);
  EXPECT_EQ(test::lines_of(test::file_text(folder / "mesh.msh"))[1], "-1250 3500 0");
}

TEST(UbcModelFile, RoundTripsExactly) {
  const test::ScratchFolder folder;
  const model::CubeModel model = test::indexed_model(test::uneven_mesh());
  write_ubc_model(folder / "model.den", model.mesh, model.density);
  EXPECT_EQ(read_ubc_model(folder / "model.den", model.mesh), model.density);
}

TEST(UbcModelFile, DensityIsGramsPerCubicCentimetreInTheFile) {
  const test::ScratchFolder folder;
  model::CubeModel model{test::uneven_mesh(), {}};
  model.density.assign(model.mesh.cell_count(), 300);
  model.density[model.mesh.cell_index(0, 0, 1)] = -250;  // second line: the layer below
  write_ubc_density(folder / "density.den", model);
  const auto lines = test::lines_of(test::file_text(folder / "density.den"));
  ASSERT_EQ(lines.size(), model.mesh.cell_count());
  EXPECT_EQ(lines[0], "0.3");
  EXPECT_EQ(lines[1], "-0.25");

  const model::CubeModel back = read_ubc_density(folder / "density.den", model.mesh);
  for (std::size_t c = 0; c < back.density.size(); ++c)
    EXPECT_NEAR(back.density[c], model.density[c], 1e-12);
}

struct BadFile {
  const char* name;
  const char* text;
  long line;
  const char* problem;
};

// ctest lists the case by its name rather than its bytes.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class UbcMeshRefusal : public ::testing::TestWithParam<BadFile> {};

// Expects reading the case's text to fail at its line with its problem.
template <class Read>
void expect_refusal(const BadFile& c, const char* name, Read read) {
  const test::ScratchFolder folder;
  const auto path = folder.write(name, c.text);
  try {
    read(path);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.path(), path);
    EXPECT_EQ(failure.line(), c.line);
    EXPECT_NE(failure.problem().find(c.problem), std::string::npos) << failure.what();
  }
}

TEST_P(UbcMeshRefusal, NamesTheLine) {
  expect_refusal(GetParam(), "mesh.msh", [](const auto& path) { read_ubc_mesh(path); });
}

INSTANTIATE_TEST_SUITE_P(
    BadMeshes, UbcMeshRefusal,
    ::testing::Values(
        BadFile{"TwoCounts", "2 1\n0 0 0\n1 1\n1\n1\n", 1, "three cell counts"},
        BadFile{"FractionalCount", "2 1 1.5\n0 0 0\n1 1\n1\n1\n", 1, "\"1.5\" is not a whole"},
        BadFile{"ZeroCount", "2 0 1\n0 0 0\n1 1\n\n1\n", 1, "\"0\" is not a whole"},
        BadFile{"CountNotANumber", "2 x 1\n0 0 0\n1 1\n1\n1\n", 1, "NN \"x\" is not a number"},
        BadFile{"OriginOfTwo", "2 1 1\n0 0\n1 1\n1\n1\n", 2, "top south-west corner"},
        BadFile{"OriginNaN", "2 1 1\n0 nan 0\n1 1\n1\n1\n", 2, "N0 \"nan\" is not a number"},
        BadFile{"TooFewEasting", "3 1 1\n0 0 0\n1 1\n1\n1\n", 3, "2 easting widths where NE is 3"},
        BadFile{"TooManyNorthing", "2 1 1\n0 0 0\n1 1\n1 1\n1\n", 4, "more northing widths"},
        BadFile{"RepeatPastTheCount", "2 1 1\n0 0 0\n3*10\n1\n1\n", 3, "more easting widths"},
        BadFile{"ZeroWidth", "2 1 2\n0 0 0\n1 1\n1\n2*0\n", 5, "\"2*0\" is not positive"},
        BadFile{"NegativeWidth", "2 1 1\n0 0 0\n1 -1\n1\n1\n", 3, "\"-1\" is not positive"},
        BadFile{"BadRepeatCount", "2 1 1\n0 0 0\n0.5*1 1\n1\n1\n", 3, "repeat count"},
        BadFile{"EndsEarly", "2 1 1\n0 0 0\n1 1\n1\n", 0, "ends before the vertical widths"},
        BadFile{"SomethingAfter", "2 1 1\n0 0 0\n1 1\n1\n1\n\n7\n", 7, "after the vertical"},
        BadFile{"Empty", "", 0, "ends before the cell counts"},
        BadFile{"CellsOf1e300Metres", "2 1 1\n0 0 0\n2*1e-300\n1\n1\n", 0,
                "below the smallest allowed, 1e-06 km"},
        BadFile{"OriginBeyondTheLimit", "1 1 1\n2e13 0 0\n1\n1\n1\n", 0,
                "reaches x = 2e+10 km, beyond the limit"}),
    [](const auto& named) { return std::string(named.param.name); });

class UbcModelRefusal : public ::testing::TestWithParam<BadFile> {};

TEST_P(UbcModelRefusal, NamesTheLine) {
  const model::TensorMesh mesh{0, 0, 0, {1, 1}, {1}, {1, 1}};
  expect_refusal(GetParam(), "model.den", [&](const auto& path) { read_ubc_model(path, mesh); });
}

INSTANTIATE_TEST_SUITE_P(
    BadModels, UbcModelRefusal,
    ::testing::Values(BadFile{"TooFew", "1\n2\n3\n", 0, "holds 3 values; the mesh has 4 cells"},
                      BadFile{"TooMany", "1\n2\n3\n4\n5\n", 5, "more values than the mesh's 4"},
                      BadFile{"NotANumber", "1\n2\n0.3g\n4\n", 3, "\"0.3g\" is not a number"},
                      BadFile{"Empty", "", 0, "holds 0 values"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(UbcModelFile, DensityBeyondTheLimitIsRefusedWithItsLine) {
  const test::ScratchFolder folder;
  const auto path = folder.write("density.den", "0.3\n1e300\n0\n0\n");
  const model::TensorMesh mesh{0, 0, 0, {1, 1}, {1}, {1, 1}};
  try {
    read_ubc_density(path, mesh);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.line(), 2);
    EXPECT_EQ(failure.problem(), "\"1e300\" lies beyond the limit of ±1000 g/cm^3");
  }
}

TEST(UbcModelFile, ValuesMaySharePlainLines) {
  const test::ScratchFolder folder;
  const auto path = folder.write("model.den", "1 2\r\n\r\n3\t4\r\n");
  const model::TensorMesh mesh{0, 0, 0, {1, 1}, {1}, {1, 1}};
  // The file runs down each column first; ours runs along x first.
  const std::vector<double> expected = {1, 3, 2, 4};
  EXPECT_EQ(read_ubc_model(path, mesh), expected);
}

}  // namespace
}  // namespace orvanta::io
