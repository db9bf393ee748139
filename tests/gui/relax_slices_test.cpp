// The slices window as a person uses it: real clicks on its controls, then the colours of the
// cells read back from the screen, for a known model with one dense block.
#include <FL/Fl_Window.H>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/cube_model.h"
#include "gui/model_file.h"
#include "relax_window_fixture.h"

namespace relax_test {
namespace {

constexpr std::array<int, 3> kBlockRed = {205, 0, 0}, kLowBlue = {0, 33, 225};

// 4 x 3 x 2 cells from (10, 20, 0), widths 1, 2, 3, 4 along x, 2, 1, 3 along y, 0.5 and 1.5 in
// depth; 0 kg/m^3 everywhere but a block of 300 at cell (i, j, k).
orvanta::model::CubeModel block_model(int i, int j, int k) {
  orvanta::model::CubeModel m;
  m.mesh.x0 = 10, m.mesh.y0 = 20, m.mesh.z0 = 0;
  m.mesh.dx = {1, 2, 3, 4};
  m.mesh.dy = {2, 1, 3};
  m.mesh.dz = {0.5, 1.5};
  m.density.assign(m.mesh.cell_count(), 0);
  m.density[m.mesh.cell_index(i, j, k)] = 300;
  return m;
}

// Where a colour lies in a picture, as fractions of the box all cells cover, from its left and
// its top.
struct Fractions {
  double left, right, top, bottom;
};

class SlicesWindow : public RelaxWindow {
 protected:
  void publish(const orvanta::model::CubeModel& m) {
    std::vector<orvanta::gui::CubeCorners> records(m.mesh.cell_count());
    orvanta::gui::write_corner_records(m, records);
    publish_model(records, int(records.size()), m, TMatrix<double>(std::size_t(numero), 1), {},
                  orvanta::gui::model_view_input(records, model_view_modes()));
    settle();
  }

  static Fl_Window* slices() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->label() && std::string(w->label()) == "Fatias e seções") return w;
    return nullptr;
  }

  static Fl_Widget* control(const char* label) {
    Fl_Window* w = slices();
    for (int i = 0; w && i < w->children(); ++i)
      if (w->child(i)->label() && std::string(w->child(i)->label()) == label) return w->child(i);
    return nullptr;
  }

  // A real click at (x, y) of the slices window.
  static void click(int x, int y) {
    const Fl_Window* w = slices();
    const std::string command = "xdotool mousemove " + std::to_string(w->x_root() + x) + ' ' +
                                std::to_string(w->y_root() + y) + " click 1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    settle();
  }

  static void click_on(const char* label) {
    const Fl_Widget* b = control(label);
    ASSERT_NE(b, nullptr) << label;
    click(b->x() + 8, b->y() + b->h() / 2);
  }

  // The spinner's upper arrow, at the right of its top half.
  static void next_position(const char* counted) {
    const Fl_Widget* s = control(counted);
    ASSERT_NE(s, nullptr) << counted;
    click(s->x() + s->w() - 4, s->y() + 3);
  }

  // The cells' colours above the density bar, which takes the window's lowest 92 pixels.
  Picture cells() {
    settle();
    Fl_Window* w = slices();
    w->make_current();
    const int h = w->h() - 92;
    Picture p{w->w(), h, std::vector<unsigned char>(3 * std::size_t(w->w()) * std::size_t(h))};
    fl_read_image(p.rgb.data(), 0, 0, w->w(), h, 0);
    return p;
  }

  static int pixels_of(const Picture& p, const std::array<int, 3>& colour) {
    int n = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) n += p.at(x, y) == colour;
    return n;
  }

  // The block's place among the cells, which show the low blue or the block's red.
  static Fractions block_in(const Picture& p) {
    std::array<int, 4> all{p.w, -1, p.h, -1}, block = all;
    const auto grow = [](std::array<int, 4>& box, int x, int y) {
      box = {std::min(box[0], x), std::max(box[1], x + 1), std::min(box[2], y),
             std::max(box[3], y + 1)};
    };
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const auto c = p.at(x, y);
        if (c == kBlockRed) grow(block, x, y), grow(all, x, y);
        if (c == kLowBlue) grow(all, x, y);
      }
    const double w = all[1] - all[0], h = all[3] - all[2];
    return {(block[0] - all[0]) / w, (block[1] - all[0]) / w, (block[2] - all[2]) / h,
            (block[3] - all[2]) / h};
  }

  static void expect_near(const Fractions& got, const Fractions& want) {
    const double pixel = 0.01;  // a few pixels of a cut some 400 wide
    EXPECT_NEAR(got.left, want.left, pixel);
    EXPECT_NEAR(got.right, want.right, pixel);
    EXPECT_NEAR(got.top, want.top, pixel);
    EXPECT_NEAR(got.bottom, want.bottom, pixel);
  }
};

TEST_F(SlicesWindow, SliceAndSectionShowTheBlockInPlaceAndFollowANewModel) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  start({kSample});
  pick("&Modelo/Fatias e seções...");
  EXPECT_EQ(slices(), nullptr);
  EXPECT_EQ(log().back().rfind("@C1@s@i@b ", 0), 0u) << log().back();
  EXPECT_NE(log().back().find("no hay modelo"), std::string::npos) << log().back();

  publish(block_model(2, 1, 1));
  pick("&Modelo/Fatias e seções...");
  ASSERT_NE(slices(), nullptr);
  // The top layer holds no block: every cell the lowest class.
  const Picture top = cells();
  EXPECT_GT(pixels_of(top, kLowBlue), 40000);
  EXPECT_EQ(pixels_of(top, kBlockRed), 0);

  // Layer 2, 0.5 to 2 km deep: x 13 .. 16 of 10 .. 20, y 22 .. 23 of 20 .. 26, north up.
  next_position("camada");
  EXPECT_TRUE(control("camada 2 de 2: profundidade de 0.5 a 2 km"));
  expect_near(block_in(cells()), {0.3, 0.6, 0.5, 4.0 / 6});

  // Along x through row 2 (y 22 .. 23): depth 0.5 .. 2 of 2 km, down from the top.
  click_on("Ao longo de x");
  next_position("linha");
  EXPECT_TRUE(control("linha 2 de 3: y de 22 a 23 km"));
  expect_near(block_in(cells()), {0.3, 0.6, 0.25, 1});

  // A new model while the window is open: the block at the west end, in the top layer.
  publish(block_model(0, 1, 0));
  expect_near(block_in(cells()), {0, 0.1, 0, 0.25});

  // Escape closes the window; the main window stays.
  const Fl_Window* w = slices();
  const std::string escape = "xdotool mousemove " + std::to_string(w->x_root() + 20) + ' ' +
                             std::to_string(w->y_root() + 200) + " key Escape";
  EXPECT_EQ(std::system(escape.c_str()), 0);
  settle();
  EXPECT_EQ(slices(), nullptr);
  EXPECT_TRUE(window_->shown());
}

}  // namespace
}  // namespace relax_test
