#include "observations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvanta::batch::read_observations;

std::filesystem::path write_temp(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Observations, FreeFormLayouts) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> values;  // x, y, value of each station in turn
  };
  const Case cases[] = {
      {"blanks and tabs", "1 2 3\n\t4  5\t6\n", {1, 2, 3, 4, 5, 6}},
      {"commas", "1,2,3\n4, 5 ,6\n", {1, 2, 3, 4, 5, 6}},
      {"fourth number ignored", "1 2 3 99\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"station over two lines", "1 2\n3\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"CR LF line ends", "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
      {"CR line ends", "1 2 3\r4 5 6\r7 8 9\r", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "1 2 3\n",
       {1, 2, 3}},
      {"subnormal value", "1 2 1e-320\n", {1, 2, 1e-320}},
      {"limits held exactly", "-1e6 1e6 -1e7\n", {-1e6, 1e6, -1e7}},
      {"no final line end", "1 2 3\n4 5 6", {1, 2, 3, 4, 5, 6}},
      {"blank lines skipped", "\n  \n1 2 3\n\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
      {"exponents with E and D", "1.5e1 -2.5D-1 +3E0\n", {15, -0.25, 3}},
      {"incomplete last station dropped", "1 2 3\n4 5\n", {1, 2, 3}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    const auto file = read_observations(write_temp("layout.xyz", c.text));
    EXPECT_EQ(file.error, "") << c.what;
    std::vector<double> got;
    for (const auto& s : file.stations) got.insert(got.end(), {s.x, s.y, s.value});
    EXPECT_EQ(got, c.values) << c.what;
  }
}

TEST(Observations, BadInputNamesFileAndLine) {
  struct Case {
    std::string text;
    std::string expected_part;
  };
  const Case cases[] = {
      {"x y gravity\n1 2 3\n", "bad.xyz:1: \"x\" não é um número"},
      {"1 2 3\n4 5 6\n7 1O 9\n", "bad.xyz:3: \"1O\""},
      {"1 2 3e999\n", "bad.xyz:1: \"3e999\""},
      {"1 2 nan\n", "bad.xyz:1: \"nan\""},
      {"1 2 0x10\n", "bad.xyz:1: \"0x10\" não é um número"},
      {"1 2 3\n1 2 1e40\n", "bad.xyz:2: valor \"1e+40\" fora do limite de ±10000000 mGal"},
      {"1e155 2 3\n", "bad.xyz:1: coordenada \"1e+155\" fora do limite de ±1000000 km"},
      {"1 2 3\n4 -2e6\n5\n", "bad.xyz:3: coordenada \"-2e+06\" fora do limite"},
  };
  for (const auto& c : cases) {
    const auto file = read_observations(write_temp("bad.xyz", c.text));
    EXPECT_NE(file.error.find(c.expected_part), std::string::npos) << file.error;
  }
  const auto missing = read_observations("/nonexistent/stations.xyz");
  EXPECT_NE(missing.error.find("/nonexistent/stations.xyz"), std::string::npos);
}

// Input that is not a station file at all: a folder, endless bytes without a line end, a file
// of gigabytes, a token of half a megabyte. Each is refused at once with a short message.
TEST(Observations, HostileInputIsRefusedWithABoundedMessage) {
  const auto huge = std::filesystem::path(testing::TempDir()) / "huge.xyz";
  std::ofstream(huge) << "1 2 3\n";
  std::filesystem::resize_file(huge, std::uintmax_t(1) << 31);  // sparse: no disk is used
  const std::string token(512 << 10, '7');
  struct Case {
    std::filesystem::path path;
    std::string expected_part;
  };
  const Case cases[] = {
      {testing::TempDir(), "é uma pasta, não um arquivo"},
      {"/dev/zero", "/dev/zero:1: linha com mais de 1048576 caracteres"},
      {huge, "huge.xyz\": arquivo com mais de 268435456 bytes"},
      {write_temp("token.xyz", "1 2 x" + token + "\n"), "token.xyz:1: \"x777"},
  };
  for (const auto& c : cases) {
    const auto file = read_observations(c.path);
    EXPECT_NE(file.error.find(c.expected_part), std::string::npos) << file.error.substr(0, 200);
    EXPECT_LT(file.error.size(), 200u);
    EXPECT_TRUE(file.stations.empty());
  }
  std::filesystem::remove(huge);
}

}  // namespace
