// The main window's layout at any size: nothing overlaps, everything lies inside the window,
// the plots take the growth and the controls keep their size beside them.
#include "gui/main_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::gui {
namespace {

const Place kPlots[] = {Place::field_map, Place::fitted_map, Place::model_view};

bool is_plot(Place p) { return p == Place::field_map || p == Place::fitted_map || p == Place::model_view; }
// The log, its status line and the progress bar widen with the model view above them.
bool widens(Place p) { return p == Place::log || p == Place::hover || p == Place::work_bar; }

int overlap(int a, int aw, int b, int bw) { return std::min(a + aw, b + bw) - std::max(a, b); }

const Rect& at(const MainLayout& l, Place p) { return l[std::size_t(p)]; }

struct Size {
  int w, h;
};
const Size kSizes[] = {{800, 500}, {801, 501}, {803, 500}, {800, 999}, {1280, 1024},
                       {1920, 1080}, {3000, 520}, {820, 2000}, {4096, 4096}};

TEST(MainLayout, NothingOverlapsAndEverythingLiesInsideTheWindow) {
  for (const Size s : kSizes) {
    const MainLayout l = main_layout(s.w, s.h);
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    for (std::size_t i = 0; i < kPlaceCount; ++i) {
      const Rect& r = l[i];
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s.w && r.y + r.h <= s.h) << size << " " << i;
      for (std::size_t j = i + 1; j < kPlaceCount; ++j) {
        const Rect& o = l[j];
        const int across = overlap(r.x, r.w, o.x, o.w), down = overlap(r.y, r.h, o.y, o.h);
        // The top two rows of the progress bar and of "Cancelar" have always lain under the
        // model view's frame.
        const bool panel_under_view = Place(i) == Place::model_view &&
                                      (Place(j) == Place::work_bar || Place(j) == Place::cancel);
        if (across > 0 && down > 0) {
          EXPECT_TRUE(panel_under_view && down == 2) << size << " " << i << " " << j;
        }
      }
    }
  }
}

TEST(MainLayout, ThePlotsTakeTheGrowthAndTheControlsStayBesideThem) {
  const MainLayout smallest = main_layout(800, 500);
  for (const Size s : kSizes) {
    const MainLayout l = main_layout(s.w, s.h);
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    const int dw = s.w - 800, dh = s.h - 500;
    // The plots' growth adds up to the window's, across and down.
    EXPECT_EQ(at(l, Place::field_map).w + at(l, Place::model_view).w, 200 + 496 + dw) << size;
    EXPECT_EQ(at(l, Place::field_map).h + at(l, Place::fitted_map).h, 230 + 230 + dh) << size;
    EXPECT_EQ(at(l, Place::model_view).h, 380 + dh) << size;
    EXPECT_EQ(at(l, Place::fitted_map).w, at(l, Place::field_map).w) << size;
    for (Place p : kPlots) {
      EXPECT_GE(at(l, p).w, at(smallest, p).w) << size;
      EXPECT_GE(at(l, p).h, at(smallest, p).h) << size;
    }
    for (std::size_t i = 0; i < kPlaceCount; ++i) {
      const Place p = Place(i);
      if (is_plot(p)) continue;
      if (!widens(p)) {
        EXPECT_EQ(l[i].w, smallest[i].w) << size << " " << i;
      }
      EXPECT_EQ(l[i].h, smallest[i].h) << size << " " << i;
    }
    // The controls between the maps and the model view stay between them, and the model view
    // keeps its margin to the window's right edge.
    const Rect& map = at(l, Place::field_map);
    const Rect& view = at(l, Place::model_view);
    for (Place p : {Place::grade, Place::ajuste, Place::rede, Place::vertical_pan}) {
      EXPECT_GE(at(l, p).x, map.x + map.w) << size;
      EXPECT_LE(at(l, p).x + at(l, p).w, view.x) << size;
    }
    EXPECT_EQ(s.w - (view.x + view.w), 2) << size;
    // The strip under the model view stays at the window's bottom.
    EXPECT_EQ(s.h - (at(l, Place::hover).y + at(l, Place::hover).h), 3) << size;
    EXPECT_EQ(s.h - (at(l, Place::convergence).y + at(l, Place::convergence).h), 3) << size;
  }
  // Below the smallest size the layout stays the smallest one, for the window refuses to shrink.
  EXPECT_EQ(main_layout(640, 480), smallest);
}

}  // namespace
}  // namespace orvanta::gui
