// "Arquivo/Exportar" after an inversion in the window: each file read back and compared with
// the model, the fit and the pictures the program shows; refusals and failed writes are red
// lines.
#include "relax_window_fixture.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <png.h>

#include <cmath>
#include <sstream>

#include "export_callbacks.h"
#include "io/csv_tables.h"
#include "io/ubc_mesh.h"
#include "io/ubc_model.h"
#include "test_support.h"
#include "vtk_view.h"

namespace {

using namespace relax_test;

class RelaxExport : public RelaxWindow {
 protected:
  // Picks an export entry as if `chosen` had been typed into its chooser.
  void export_to(const char* entry, const fs::path& chosen) {
    choose_export_file = [chosen](const char*, const char*) { return chosen.string(); };
    pick((std::string("&Arquivo/Exportar/") + entry).c_str());
  }

  bool red_last_line_mentions(const std::string& text) const {
    const std::string last = log().back();
    return last.rfind("@C1@s@i@b ", 0) == 0 && last.find(text) != std::string::npos;
  }
};

constexpr const char* kUbc = "Modelo UBC (malha e modelo)...";
constexpr const char* kVtr = "Modelo VTK (.vtr)...";
constexpr const char* kModelCsv = "Modelo CSV...";
constexpr const char* kDataCsv = "Dados CSV (observado, ajustado, resíduo)...";

TEST_F(RelaxExport, EveryFileReadsBackAsTheModelAndTheFitTheWindowShows) {
  start({kSample});
  alt->value(0.25);
  pick("&Modelo/&Inversão");
  ASSERT_EQ(shown_model.density.size(), 200u);
  const auto& model = shown_model;

  export_to(kUbc, folder_ / "modelo");
  const auto mesh = orvanta::io::read_ubc_mesh(folder_ / "modelo.msh");
  EXPECT_EQ(mesh.dx, model.mesh.dx);
  EXPECT_EQ(mesh.dz, model.mesh.dz);
  const auto ubc = orvanta::io::read_ubc_density(folder_ / "modelo.den", mesh);
  for (std::size_t c = 0; c < model.density.size(); ++c)
    ASSERT_NEAR(ubc.density[c], model.density[c], 1e-9 * (1 + std::abs(model.density[c])));
  const auto lines = log();
  EXPECT_EQ(lines[lines.size() - 2], "@C4@s@i@b Exportado: " + (folder_ / "modelo.msh").string());
  EXPECT_EQ(lines.back(), "@C4@s@i@b Exportado: " + (folder_ / "modelo.den").string());

  export_to(kModelCsv, folder_ / "modelo");
  EXPECT_EQ(orvanta::io::read_model_csv(folder_ / "modelo.csv").density, model.density);

  export_to(kDataCsv, folder_ / "dados.csv");
  std::vector<std::vector<double>> rows;
  for (const auto& line :
       orvanta::test::lines_of(orvanta::test::file_text(folder_ / "dados.csv"))) {
    if (line.empty() || line[0] == '#' || line[0] == 'x') continue;
    std::istringstream in(line);
    rows.emplace_back();
    for (std::string field; std::getline(in, field, ',');) rows.back().push_back(std::stod(field));
  }
  ASSERT_EQ(rows.size(), std::size_t(numero));
  for (int s = 0; s < numero; ++s) {
    const auto& r = rows[std::size_t(s)];
    ASSERT_EQ(r.size(), 8u);
    // x, y, height above the ground, observed, uncertainty, fitted, residual.
    EXPECT_EQ(r[0], d[s][0]);
    EXPECT_EQ(r[1], d[s][1]);
    EXPECT_EQ(r[2], 0.25);
    EXPECT_EQ(r[3], d[s][2]);
    EXPECT_EQ(r[5], Ggm[s][0]);
    EXPECT_NEAR(r[6], d[s][2] - Ggm[s][0], 1e-9 * (1 + std::abs(d[s][2])));
  }

  export_to(kVtr, folder_ / "modelo");
  if (!orvanta::test::vtk_reader_available())
    GTEST_SKIP() << "no /usr/bin/python3 with VTK's Python module (Debian python3-vtk9): the "
                    ".vtr was written but VTK cannot read it back here";
  const auto view = orvanta::test::read_with_vtk(folder_ / "modelo.vtr");
  ASSERT_EQ(view.status, 0) << view.output;
  ASSERT_EQ(view.cells.size(), model.density.size());
  const auto xc = model.mesh.x_centres(), yc = model.mesh.y_centres(), zc = model.mesh.z_centres();
  for (const auto& [x, y, elevation, density] : view.cells) {
    const int i = orvanta::test::centre_index(xc, x), j = orvanta::test::centre_index(yc, y),
              k = orvanta::test::centre_index(zc, -elevation);
    ASSERT_TRUE(i >= 0 && j >= 0 && k >= 0) << x << ", " << y << ", " << elevation;
    EXPECT_EQ(density, model.density[model.mesh.cell_index(i, j, k)]);
  }
}

TEST_F(RelaxExport, RefusalsAndFailedWritesAreRedLinesThatLeaveFilesAlone) {
  start({kSample});
  // Before any inversion there is nothing to export, and no chooser is asked.
  for (const char* entry : {kUbc, kVtr, kModelCsv, kDataCsv}) {
    bool asked = false;
    choose_export_file = [&asked](const char*, const char*) {
      asked = true;
      return std::string("never");
    };
    pick((std::string("&Arquivo/Exportar/") + entry).c_str());
    EXPECT_FALSE(asked) << entry;
    EXPECT_TRUE(red_last_line_mentions("haga antes una inversión")) << log().back();
  }

  pick("&Modelo/&Inversão");
  const std::size_t lines = log().size();
  export_to(kVtr, "");  // the chooser cancelled
  EXPECT_EQ(log().size(), lines);

  for (const char* entry : {kUbc, kVtr, kModelCsv, kDataCsv}) {
    export_to(entry, folder_ / "missing" / "saida");
    EXPECT_TRUE(red_last_line_mentions("No se pudo exportar " + (folder_ / "missing").string()))
        << entry << ": " << log().back();
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));

  // The densities' file cannot replace a folder; the mesh file written earlier stays whole.
  std::ofstream(folder_ / "antes.msh") << "earlier\n";
  fs::create_directory(folder_ / "antes.den");
  export_to(kUbc, folder_ / "antes");
  EXPECT_TRUE(red_last_line_mentions((folder_ / "antes.den").string())) << log().back();
  EXPECT_EQ(orvanta::test::file_text(folder_ / "antes.msh"), "earlier\n");
}

// A PNG file as libpng reads it, in the Picture form of the screen captures.
Picture read_png(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
  p.w = int(image.width), p.h = int(image.height);
  return p;
}

// Pixels at which two pictures of one size differ by more than a shade.
int differing_pixels(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
    }
  return n;
}

class RelaxPicture : public RelaxExport {
 protected:
  // Exports the view shown as item `view` of the dialog at the typed width.
  void export_view(int view, const char* width, const fs::path& chosen) {
    Fl_Window* dialog = window_titled("Exportar imagem PNG");
    ASSERT_NE(dialog, nullptr);
    auto* choice = static_cast<Fl_Choice*>(labelled(dialog, "Vista"));
    auto* input = static_cast<Fl_Input*>(labelled(dialog, "Largura"));
    ASSERT_TRUE(choice && input);
    choice->value(view);
    input->value(width);
    choose_export_file = [chosen](const char*, const char*) { return chosen.string(); };
    labelled(dialog, "Exportar...")->do_callback();
    settle();
  }
};

TEST_F(RelaxPicture, EachViewAtItsSizeMatchesTheScreenAndWiderIsDrawnAgainAtTheSameShape) {
  start({kSample});
  pick("&Arquivo/&Plotar");
  pick("&Modelo/&Inversão");
  _btt_grp->do_callback();
  settle();
  pick("&Arquivo/Exportar/Imagem PNG...");
  struct Case {
    Fl_Widget* view;
    const char* name;
    int least_coloured;  // on the screen: a map's palette, the model's cubes
  };
  const Case cases[] = {{ct3, "campo", 500},
                        {ct4, "ajuste", 500},
                        {ct5, "cubos", 2000},
                        {convergence, "convergencia", 0}};
  for (int v = 0; v < 4; ++v) {
    const Case& c = cases[v];
    SCOPED_TRACE(c.name);
    const Picture screen = capture(c.view->x(), c.view->y(), c.view->w(), c.view->h());
    export_view(v, "", folder_ / c.name);
    EXPECT_EQ(log().back(), "@C4@s@i@b Exportado: " + (folder_ / c.name).string() + ".png");
    const Picture shown = read_png(folder_ / (std::string(c.name) + ".png"));
    ASSERT_EQ(shown.w, c.view->w());
    ASSERT_EQ(shown.h, c.view->h());
    EXPECT_GE(coloured_pixels(shown), c.least_coloured);
    EXPECT_LT(differing_pixels(shown, screen), shown.w * shown.h / 100);

    const int wide = 2 * c.view->w();
    export_view(v, std::to_string(wide).c_str(), folder_ / (std::string(c.name) + "_2x.png"));
    const Picture larger = read_png(folder_ / (std::string(c.name) + "_2x.png"));
    ASSERT_EQ(larger.w, wide);
    ASSERT_EQ(larger.h, 2 * c.view->h());
    // The background at a corner; the coloured area grows about fourfold where it is filled
    // and twofold where it is drawn in lines of one pixel, not at all were the view cropped.
    EXPECT_EQ(larger.at(larger.w - 3, 2), shown.at(shown.w - 3, 2));
    if (c.least_coloured > 0) {
      const double growth = double(coloured_pixels(larger)) / coloured_pixels(shown);
      EXPECT_GT(growth, 1.8);
      EXPECT_LT(growth, 5.0);
    }
  }
}

TEST_F(RelaxPicture, BadWidthsAndFailedWritesAreRedLines) {
  start({kSample});
  pick("&Arquivo/Exportar/Imagem PNG...");
  for (const char* width : {"abc", "10", "99999", "1.5e3x"}) {
    export_view(2, width, folder_ / "cubos.png");
    EXPECT_TRUE(red_last_line_mentions("Largura")) << width << ": " << log().back();
  }
  export_view(2, "", folder_ / "missing" / "cubos.png");
  EXPECT_TRUE(red_last_line_mentions("No se pudo exportar " + (folder_ / "missing").string()))
      << log().back();
  EXPECT_FALSE(fs::exists(folder_ / "cubos.png"));
}

}  // namespace
