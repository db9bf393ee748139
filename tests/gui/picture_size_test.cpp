#include "gui/picture_size.h"

#include <gtest/gtest.h>

namespace orvanta::gui {
namespace {

// The model view is 496 x 380 on the screen; pictures go up to 8192 pixels a side.
TEST(PictureSize, KeepsTheViewsShapeAndRefusesWhatCannotBeDrawn) {
  struct Case {
    const char* typed;
    std::optional<PictureSize> size;
    const char* problem_start;
  };
  const Case cases[] = {
      {"", PictureSize{496, 380}, ""},
      {"  ", PictureSize{496, 380}, ""},
      {"496", PictureSize{496, 380}, ""},
      {" 992 ", PictureSize{992, 760}, ""},
      {"1000", PictureSize{1000, 766}, ""},  // 766.13 rounded
      {"8192", PictureSize{8192, 6276}, ""},
      {"abc", std::nullopt, "Largura \"abc\": debe ser un numero entero"},
      {"1000.5", std::nullopt, "Largura \"1000.5\": debe ser un numero entero"},
      {"nan", std::nullopt, "Largura \"nan\""},
      {"495", std::nullopt, "Largura 495: debe estar entre 496"},
      {"-1000", std::nullopt, "Largura -1000: debe estar entre 496"},
      {"8193", std::nullopt, "Largura 8193: debe estar entre 496 (la vista en pantalla) y 8192"},
  };
  for (const auto& c : cases) {
    const auto reading = picture_size(496, 380, c.typed, 8192);
    EXPECT_EQ(reading.size, c.size) << c.typed;
    EXPECT_EQ(reading.problem.rfind(c.problem_start, 0), 0u) << c.typed << ": " << reading.problem;
  }
  // A tall view: the height reaches the limit before the width does.
  EXPECT_FALSE(picture_size(100, 400, "3000", 8192).size);
  EXPECT_EQ(picture_size(100, 400, "2048", 8192).size, (PictureSize{2048, 8192}));
}

}  // namespace
}  // namespace orvanta::gui
