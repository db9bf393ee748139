#include "relax_window_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "common/pending_file.h"

namespace {

using namespace relax_test;

TEST_F(RelaxWindow, StartsWithItsMenusAndControls) {
  start();
  EXPECT_EQ(window_->w(), 800);
  EXPECT_EQ(window_->h(), 500);
  EXPECT_STREQ(window_->label(), "Orvanta");
  std::vector<std::string> menus;
  for (const Fl_Menu_Item* m = menu()->menu(); m && m->label(); m = m->next())
    menus.push_back(m->label());
  EXPECT_EQ(menus, (std::vector<std::string>{"&Arquivo", "&Programa", "&Ajuda", "&Modelo"}));
  EXPECT_FALSE(_btt_grp->active());
  EXPECT_EQ(std::vector<double>(
                {ps->value(), dx->value(), dy->value(), dz->value(), ro->value(), exa->value()}),
            std::vector<double>({5, 10, 10, 2, 40, 1.0}));
  EXPECT_EQ(std::vector<double>({gx->value(), gy->value(), lv->value()}),
            std::vector<double>({100, 100, 40}));
  EXPECT_TRUE(log().empty());
  const auto shortcut = [this](const char* path) { return menu()->find_item(path)->shortcut(); };
  EXPECT_EQ(shortcut("&Arquivo/&Abrir"), FL_CTRL + 'o');
  EXPECT_EQ(shortcut("&Modelo/&Imprime"), FL_CTRL + 'r');
  EXPECT_EQ(shortcut("&Ajuda/Google"), 0);
}

TEST_F(RelaxWindow, StationFileOnTheCommandLineIsLoadedAndLogged) {
  testing::internal::CaptureStdout();
  start({kFixtures + "two_stations.xyz"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "datos leidos=2\n");
  EXPECT_EQ(log(),
            (std::vector<std::string>{"@C4@s@i@b Nº de datos leidos del archivo de entrada: 2\n",
                                      "@C4@s@i@b Longitudes minima y maxima en el mapa",
                                      "@C4@s@i@b -45.100000     -45.000000\n",
                                      "@C4@s@i@b Latitudes minima y maxima en el mapa",
                                      "@C4@s@i@b -23.500000     -23.400000\n"}));
  EXPECT_EQ(numero, 2);
  EXPECT_EQ(e.n_rows, 2u);
  EXPECT_EQ(directory_, kFixtures);
}

// The field map appears in the plot, and the snapshot file shows what the user saw.
TEST_F(RelaxWindow, PlotDrawsTheFieldMapAndTheSnapshotShowsIt) {
  start({kSample});
  const Bitmap before = snapshot();
  ASSERT_EQ(before.bytes.size(), 138054u);
  EXPECT_EQ(coloured_pixels(before), 0);

  pick("&Arquivo/&Plotar");
  EXPECT_TRUE(ct3->data_ready);
  const Bitmap after = snapshot();
  ASSERT_EQ(after.w, 200);
  ASSERT_EQ(after.h, 230);
  EXPECT_GT(coloured_pixels(after), 500);
  // The level legend runs from blue on the left to red on the right, near the top.
  bool blue = false, red = false;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 60; ++y) {
      const auto c = after.at(x, y);
      blue |= c[2] > 200 && c[0] < 60 && c[1] < 60;
      red |= c[0] > 200 && c[1] < 60 && c[2] < 60;
    }
  EXPECT_TRUE(blue && red);
  // Its values stand in black above it, in the 15 rows between the bar and the plot's top,
  // apart from one another: runs of inked columns with at least 3 clear columns between them.
  int text = 0, labels = 0, clear = 3;
  for (int x = 0; x < 200; ++x) {
    int inked = 0;
    for (int y = 0; y < 15; ++y) {
      const auto c = after.at(x, y);
      inked += std::max({c[0], c[1], c[2]}) < 90;
    }
    text += inked;
    labels += inked > 0 && clear >= 3;
    clear = inked > 0 ? 0 : clear + 1;
  }
  EXPECT_GT(text, 30);
  EXPECT_GE(labels, 3);
  fs::create_directories(ORVANTA_ARTEFACTS);
  fs::copy_file(folder_ / "modelo.bmp", fs::path(ORVANTA_ARTEFACTS) / "field_map.bmp",
                fs::copy_options::overwrite_existing);

  // Two snapshots of an unchanged screen are the same file.
  EXPECT_EQ(snapshot().bytes, after.bytes);
}

TEST_F(RelaxWindow, GridChangeTakesEffectAtTheNextPlot) {
  start({kFixtures + "four_corners.xyz"});
  pick("&Arquivo/&Plotar");
  EXPECT_EQ(ct3->grid_cells.polys.size(), 100u * 100u);
  gx->value(20);
  gx->do_callback();
  EXPECT_EQ(ct3->grid_nx, 20u);
  EXPECT_EQ(ct3->last_interp, 3);
  EXPECT_EQ(ct3->grid_cells.polys.size(), 100u * 100u);  // nothing changes before the plot
  pick("&Arquivo/&Plotar");
  EXPECT_DOUBLE_EQ(ct3->step_x, 1.0 / 20);
  // A far corner computed as near corner plus a step may round just outside the survey.
  const std::size_t cells = ct3->grid_cells.polys.size() + ct3->edge_cell_mesh.tris.size();
  EXPECT_GE(cells, 19u * 100u);
  EXPECT_LE(cells, 20u * 100u);
}

// Every bad input gives one red line and leaves the program running with the data it had.
TEST_F(RelaxWindow, BadInputIsReportedInRedAndChangesNothing) {
  start();
  pick("&Arquivo/&Plotar");
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(
      log().back(),
      "@C1@s@i@b No hay datos: abra un archivo de estaciones (Arquivo/Abrir) antes de plotar");

  load(kFixtures + "two_stations.xyz");
  const std::size_t good = log().size();
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    const char* line;
  };
  const Case cases[] = {
      {"missing.xyz", nullptr, "No se pudo abrir el archivo "},
      {"empty.xyz", "", "no tiene datos"},
      {"comments.xyz", "# only\n# comments\n", "no tiene datos"},
      {"two_columns.xyz", "1 2\n3 4\n", "necesita tres columnas: x, y y valor"},
      {"bad_number.xyz", "1 2 3\n4 5 6\n7 8 9x\n", "linea 3: \"9x\" no es un numero"},
      {"folder.xyz", nullptr, "folder.xyz, es una carpeta, no un archivo"},
      {"nan_third.xyz", "1 2 nan\n", "linea 1: \"nan\" no es un numero finito"},
      {"huge.xyz", "1 2 3\n4 5 1e40\n", "fuera del limite de ±10000000 mGal"},
  };
  fs::create_directory(folder_ / "folder.xyz");
  for (const auto& c : cases) {
    const fs::path p = folder_ / c.name;
    if (c.text) std::ofstream(p) << c.text;
    load(p.string());
    ASSERT_FALSE(log().empty());
    const std::string last = log().back();
    EXPECT_EQ(last.rfind("@C1@s@i@b ", 0), 0u) << last;
    EXPECT_NE(last.find(c.line), std::string::npos) << last;
    EXPECT_NE(last.find(c.name), std::string::npos) << last;
    EXPECT_EQ(numero, 2) << c.name;
    EXPECT_EQ(d.n_rows, 2u) << c.name;
  }
  EXPECT_EQ(log().size(), good + std::size(cases));
  pick("&Arquivo/&Plotar");  // the earlier stations still draw
  EXPECT_TRUE(ct3->data_ready);

  // Stations with one value everywhere have no map to draw.
  const fs::path flat = folder_ / "flat.xyz";
  std::ofstream(flat) << "0 0 5\n1 0 5\n0 1 5\n";
  load(flat.string());
  pick("&Arquivo/&Plotar");
  EXPECT_NE(log().back().find("son todos iguales"), std::string::npos) << log().back();

  // The snapshot cannot be written where a folder has its name.
  fs::create_directory(folder_ / "modelo.bmp");
  pick("&Modelo/&Imprime");
  EXPECT_EQ(log().back(), "@C1@s@i@b No se pudo grabar modelo.bmp");
}

// Typed values beyond a field's range are held to it, and the log says so; a sensor height that
// is no finite number is refused.
TEST_F(RelaxWindow, TypedValuesAreHeldToTheirRange) {
  start({kSample});
  for (Fl_Value_Input* field : {gx, gy, lv}) {
    field->input.value("99999");
    field->input.do_callback();
  }
  EXPECT_EQ(ct3->grid_nx, 500u);
  pick("&Arquivo/&Plotar");
  EXPECT_TRUE(ct3->data_ready);
  EXPECT_EQ(std::vector<double>({gx->value(), gy->value(), lv->value()}),
            std::vector<double>({500, 500, 500}));
  const auto lines = log();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "@C1@s@i@b Grade x: 99999 fuera del rango 10 a 500; se usa 500"),
            lines.end());

  for (const char* height : {"1e999", "-1e999"}) {
    alt->input.value(height);
    alt->input.do_callback();
    pick("&Modelo/&Inversão");
    EXPECT_EQ(log().back(), "@C1@s@i@b la altura del sensor (Vôo) no es un numero finito")
        << height;
  }
  EXPECT_EQ(mo, 0);
  EXPECT_FALSE(fs::exists(folder_ / "modelo.txt"));
}

// A folder named on the command line is a red line, not the end of the program.
TEST_F(RelaxWindow, FolderOnTheCommandLineIsReported) {
  start({folder_.string()});
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log().back(), "@C1@s@i@b " + folder_.string() + ", es una carpeta, no un archivo");
  EXPECT_EQ(numero, 0);
}

// What runs killed while writing their files left behind goes at the next start; the file that
// a running writer holds stays.
TEST_F(RelaxWindow, HalfWrittenFilesOfKilledRunsAreRemovedAtStart) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const fs::path dead = folder_ / ("modelo.txt.tmp-" + std::to_string(child));
  std::ofstream(dead) << "half";
  orvanta::common::PendingFile live(folder_ / "modelo.bmp");
  live.stream() << "being written";
  start();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(live.written() && live.commit()) << "the running writer's file stays";
}

// Paths much longer than a line of the log are used whole, for reading and in the messages.
TEST_F(RelaxWindow, LongPathsAreUsedWhole) {
  start();
  const fs::path deep = folder_ / std::string(120, 'a') / std::string(120, 'b');
  fs::create_directories(deep);
  fs::copy_file(kFixtures + "two_stations.xyz", deep / "stations.xyz");
  load((deep / "stations.xyz").string());
  EXPECT_EQ(numero, 2);
  EXPECT_EQ(file_, (deep / "stations.xyz").string());
  load((deep / "missing.xyz").string());
  EXPECT_EQ(log().back(),
            "@C1@s@i@b No se pudo abrir el archivo " + (deep / "missing.xyz").string());
}

// "Google" writes an empty line, keeps its address as a user setting and leaves the program
// running when no browser can be started.
TEST_F(RelaxWindow, WebSearchEntryUsesTheStoredAddress) {
  start();
  setenv("PATH", folder_.c_str(), 1);  // no browser to start from a test
  testing::internal::CaptureStderr();
  pick("&Ajuda/Google");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
  std::ifstream settings(folder_ / ".fltk/orvanta/orvanta_relax.prefs");
  const std::string text{std::istreambuf_iterator<char>(settings), {}};
  EXPECT_NE(text.find("search_page:https://"), std::string::npos) << text;
  EXPECT_TRUE(window_->shown());
}

TEST_F(RelaxWindow, ManualOpensInAHelpDialog) {
  fs::current_path(ORVANTA_SOURCE_DIR);  // the pages lie in ./documentation
  start();
  pick("&Ajuda/Manual");
  ASSERT_NE(manual, nullptr);
  EXPECT_TRUE(manual->visible());
  EXPECT_NE(std::string(manual->value()).find("Orvanta: manual"), std::string::npos);
  Fl_Help_Dialog* first = manual;
  pick("&Ajuda/Manual");
  EXPECT_NE(manual, first);  // every pick opens a further dialog
  pick("&Programa/&Autores");
  ASSERT_NE(escribas, nullptr);
  EXPECT_NE(std::string(escribas->value()).find("Plouff"), std::string::npos);
}

}  // namespace
