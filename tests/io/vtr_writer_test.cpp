// The .vtr file as VTK itself reads it (vtkXMLRectilinearGridReader through the system Python's
// VTK module), not as our own code would parse it: every cell lands where the model has it,
// with z as elevation so that the top layer is the highest.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "io/vtr_writer.h"
#include "model_files_fixture.h"
#include "test_support.h"
#include "vtk_view.h"

namespace orvanta::io {
namespace {

TEST(VtrWriter, VtkReadsEveryCellWhereTheModelHasItWithElevationUp) {
  if (!test::vtk_reader_available())
    GTEST_SKIP() << "no /usr/bin/python3 with VTK's Python module (Debian python3-vtk9): VTK "
                    "cannot read the file back here";
  const test::ScratchFolder folder;
  const model::CubeModel model = test::indexed_model(test::uneven_mesh());
  write_vtr(folder / "model.vtr", model);

  const test::VtkView view = test::read_with_vtk(folder / "model.vtr");
  ASSERT_EQ(view.status, 0) << view.output;
  const auto& mesh = model.mesh;
  EXPECT_EQ(view.dimensions, (std::array<int, 3>{mesh.nx() + 1, mesh.ny() + 1, mesh.nz() + 1}));
  // x from -1.25 to 0.05 km, y from 3.5 to 5.3 km, elevation from -0.28 (0.28 km deep) to 0.12.
  const std::array<double, 6> bounds = {-1.25, 0.05, 3.5, 5.3, -0.28, 0.12};
  for (int b = 0; b < 6; ++b) EXPECT_NEAR(view.bounds[b], bounds[b], 1e-12) << "bound " << b;
  EXPECT_EQ(view.type, "double");
  EXPECT_EQ(view.tuples, static_cast<long>(mesh.cell_count()));
  EXPECT_EQ(view.active, 1);

  ASSERT_EQ(view.cells.size(), mesh.cell_count());
  const auto xc = mesh.x_centres(), yc = mesh.y_centres(), zc = mesh.z_centres();
  std::vector<int> seen(mesh.cell_count());
  for (const auto& [x, y, elevation, density] : view.cells) {
    const int i = test::centre_index(xc, x), j = test::centre_index(yc, y),
              k = test::centre_index(zc, -elevation);
    ASSERT_TRUE(i >= 0 && j >= 0 && k >= 0)
        << "a VTK cell centred off the mesh: " << x << ", " << y << ", " << elevation;
    const std::size_t c = mesh.cell_index(i, j, k);
    EXPECT_EQ(density, model.density[c]) << "cell " << i << ", " << j << ", " << k;
    ++seen[c];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(mesh.cell_count()));
}

TEST(VtrWriter, StatesUnitsAndSignInAComment) {
  const test::ScratchFolder folder;
  write_vtr(folder / "model.vtr", test::indexed_model(test::uneven_mesh()));
  const std::string text = test::file_text(folder / "model.vtr");
  const auto comment = text.find("<!--"), end = text.find("-->");
  ASSERT_LT(comment, end);
  const std::string note = text.substr(comment, end - comment);
  for (const char* term : {"km", "elevation", "positive up", "kg/m^3", "gz"})
    EXPECT_NE(note.find(term), std::string::npos) << term;
}

}  // namespace
}  // namespace orvanta::io
