// A drop's text as file managers and desktops send it: which file it names, and the drops that
// name none.
#include "gui/dropped_file.h"

#include <gtest/gtest.h>

namespace orvanta::gui {
namespace {

TEST(DroppedFile, TheFirstFileOfADropIsItsPathDecoded) {
  const struct {
    const char* text;
    const char* path;
  } cases[] = {
      {"file:///home/ana/stations.xyz\r\n", "/home/ana/stations.xyz"},
      {"file:///tmp/my%20survey.xyz", "/tmp/my survey.xyz"},
      {"file:///tmp/S%c3%a3o%20Jo%C3%A3o.xyz\r\n", "/tmp/São João.xyz"},
      {"file://fieldlaptop/data/a.xyz", "/data/a.xyz"},
      {"file://localhost/data/a.xyz", "/data/a.xyz"},
      {"file:/data/a.xyz", "/data/a.xyz"},
      {"FILE:///data/A.xyz", "/data/A.xyz"},
      {"file:///data/a.xyz\r\nfile:///data/b.xyz\r\n", "/data/a.xyz"},
      {"# dragged from the desktop\r\n\r\nfile:///data/b.xyz", "/data/b.xyz"},
      {"file:///data/a%25b.xyz", "/data/a%b.xyz"},
      // Plain paths are names as they are, without escapes.
      {"/data/plain 100%20.xyz\n/data/other.xyz", "/data/plain 100%20.xyz"},
      {"stations.xyz", "stations.xyz"},
      {"/data/a:b.xyz", "/data/a:b.xyz"},
  };
  for (const auto& c : cases) {
    const DroppedFile drop = first_dropped_file(c.text);
    EXPECT_EQ(drop.problem, "") << c.text;
    EXPECT_EQ(drop.path, c.path) << c.text;
  }
}

TEST(DroppedFile, DropsThatNameNoFileAreProblems) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "no nombra ningun archivo"},
      {"\r\n\r\n", "no nombra ningun archivo"},
      {"# only a comment\r\n", "no nombra ningun archivo"},
      {"https://example.org/stations.xyz", "\"https://example.org/stations.xyz\" no es un archivo local"},
      {"smb://server/share/a.xyz", "no es un archivo local"},
      {"file:///data/a%2.xyz", "no es una direccion de archivo valida"},
      {"file:///data/a%zz.xyz", "no es una direccion de archivo valida"},
      {"file:///data/a%", "no es una direccion de archivo valida"},
      {"file:///data/a%00.xyz", "no es una direccion de archivo valida"},
      {"file://hostonly", "no es una direccion de archivo valida"},
      {"file:", "no es una direccion de archivo valida"},
  };
  for (const auto& c : cases) {
    const DroppedFile drop = first_dropped_file(c.text);
    EXPECT_EQ(drop.path, "") << c.text;
    EXPECT_NE(drop.problem.find(c.says), std::string::npos) << c.text << ": " << drop.problem;
  }
}

}  // namespace
}  // namespace orvanta::gui
