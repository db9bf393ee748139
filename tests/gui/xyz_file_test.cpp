#include "xyz_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvanta::gui::read_xyz_file;

// A file of the running test's own: ctest runs the tests of this program side by side.
std::string write_temp(const std::string& text) {
  const auto path =
      std::filesystem::path(testing::TempDir()) /
      (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xyz");
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

std::vector<std::vector<double>> rows_of(const TMatrix<double>& m) {
  std::vector<std::vector<double>> rows;
  for (unsigned i = 0; i < m.n_rows; ++i) {
    rows.emplace_back();
    for (unsigned j = 0; j < m.n_cols; ++j) rows.back().push_back(m[int(i)][j]);
  }
  return rows;
}

TEST(XyzFile, ReadingRules) {
  using Rows = std::vector<std::vector<double>>;
  struct Case {
    const char* what;
    std::string text;
    Rows rows;
  };
  const std::string long_rest(1030, 'z');
  const Case cases[] = {
      {"comment line first",
       "# stations\n-45.1 -23.5 12.3\n-45.0 -23.4 11.9\n",
       {{-45.1, -23.5, 12.3}, {-45.0, -23.4, 11.9}}},
      {"comments between rows, tilde too", "1 2 3\n# a\n~ b\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}}},
      {"leading spaces and space-only lines",
       "   1 2 3\n    \n  \n 4 5 6\n",
       {{1, 2, 3}, {4, 5, 6}}},
      {"an empty line ends the data", "1 2 3\n\n4 5 6\n", {{1, 2, 3}}},
      {"a line starting with a tab ends the data", "1 2 3\n\t4 5 6\n", {{1, 2, 3}}},
      {"a letter ends the data", "1 2 3\nend\n4 5 6\n", {{1, 2, 3}}},
      {"a comment after a space-only line ends the data", "1 2 3\n   \n# x\n4 5 6\n", {{1, 2, 3}}},
      {"tabs between numbers", "1\t2\t3\n4 \t5\t 6\n", {{1, 2, 3}, {4, 5, 6}}},
      {"numbers past the first line's count are ignored",
       "1 2 3\n4 5 6 7 x\n",
       {{1, 2, 3}, {4, 5, 6}}},
      {"four columns", "1 2 3 9\n4 5 6 8\n", {{1, 2, 3, 9}, {4, 5, 6, 8}}},
      {"a station name after the numbers", "1 2 3 BH-12\n4 5 6 BH-13\n", {{1, 2, 3}, {4, 5, 6}}},
      {"signs, exponents and a leading full stop", "+1.5 -2e1 .25\n", {{1.5, -20, 0.25}}},
      {"no final line end", "1 2 3", {{1, 2, 3}}},
      {"CR LF line ends", "# c\r\n1 2 3\r\n4 5 6\r\n\r\n7 8 9\r\n", {{1, 2, 3}, {4, 5, 6}}},
      {"CR line ends", "# c\r1 2 3\r4 5 6\r\r7 8 9\r", {{1, 2, 3}, {4, 5, 6}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "1 2 3\n",
       {{1, 2, 3}}},
      {"commas between numbers", "1,2,3\n4, 5 ,6,BH-1\n", {{1, 2, 3}, {4, 5, 6}}},
      {"a subnormal value and a Fortran exponent",
       "1 2 1e-320\n3 4 5D1\n",
       {{1, 2, 1e-320}, {3, 4, 50}}},
      {"a long rest of a line is discarded whole",
       "1 2 3 " + long_rest + "\n4 5 6\n",
       {{1, 2, 3}, {4, 5, 6}}},
      {"a long comment is skipped whole", "#" + long_rest + " 7 8 9\n1 2 3\n", {{1, 2, 3}}},
      {"only comments", "# a\n# b\n", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    const auto file = read_xyz_file(write_temp(c.text));
    EXPECT_TRUE(file.opened) << c.what;
    EXPECT_EQ(file.error, "") << c.what;
    EXPECT_EQ(rows_of(file.rows), c.rows) << c.what;
  }
}

TEST(XyzFile, BadRowsAreReportedWithTheirLine) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"1 2 3\n# c\n4 5 abc\n", "linea 3: \"abc\" no es un numero"},
      {"1 2 3\n4 5-6 7\n", "linea 2: \"5-6\" no es un numero"},
      {"1 2 3\n4 5\n6 7 8\n", "linea 2: tiene 2 numeros y la primera linea de datos 3"},
      {"1 2 nan\n", "linea 1: \"nan\" no es un numero finito"},
      {"1 2 3\n4 5 1e999\n", "linea 2: \"1e999\" no es un numero finito"},
      {"1 2 3\n4 5 0x10\n", "linea 2: \"0x10\" no es un numero"},
      {std::string("1 2 3\n4 5 6\0"
                   "7 tail\n",
                   18),
       "linea 2: \"6?7\" no es un numero"},
      {"1 2 1e40\n", "linea 1: valor \"1e+40\" fuera del limite de ±10000000 mGal"},
      {"1 2 3\n1e155 2 3\n", "linea 2: coordenada \"1e+155\" fuera del limite de ±1000000 km"},
      {"1 2 3\n4 5 " + std::string(512 << 10, '9') + "x\n",
       "linea 2: \"9999999999999999999999999999999999999999...\" no es un numero"},
  };
  for (const auto& c : cases) {
    const auto file = read_xyz_file(write_temp(c.text));
    EXPECT_TRUE(file.opened);
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.rows.n_rows, 0u);
  }
  EXPECT_FALSE(read_xyz_file("/nonexistent/stations.xyz").opened);
}

// What is not a station file at all is refused at once with a short line: a folder, endless
// bytes without a line end, a file of gigabytes.
TEST(XyzFile, HostileInputIsRefused) {
  const auto huge = std::filesystem::path(testing::TempDir()) / "huge.xyz";
  std::ofstream(huge) << "1 2 3\n";
  std::filesystem::resize_file(huge, std::uintmax_t(1) << 31);  // sparse: no disk is used
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {testing::TempDir(), "es una carpeta, no un archivo"},
      {"/dev/zero", "linea 1: tiene mas de 1048576 caracteres"},
      {huge.string(), "el archivo pasa de 268435456 bytes"},
  };
  for (const auto& c : cases) {
    const auto file = read_xyz_file(c.path);
    EXPECT_TRUE(file.opened) << c.path;
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.rows.n_rows, 0u);
  }
  std::filesystem::remove(huge);
}

}  // namespace
