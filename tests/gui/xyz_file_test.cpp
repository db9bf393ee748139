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
  };
  for (const auto& c : cases) {
    const auto file = read_xyz_file(write_temp(c.text));
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.rows.n_rows, 0u);
  }
  EXPECT_FALSE(read_xyz_file("/nonexistent/stations.xyz").opened);
}

}  // namespace
