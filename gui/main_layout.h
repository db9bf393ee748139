// Where the main window's widgets lie for a window size, without the toolkit. The three plots
// take what the window grows by; the controls keep their sizes and stay beside the plots, and
// the strip under the model view (progress, log, zoom, height, convergence) stays at the
// bottom. At the smallest size, 800 x 500, every widget is where the program always put it.
#pragma once

#include <array>
#include <cstddef>

namespace orvanta::gui {

inline constexpr int kSmallestWidth = 800, kSmallestHeight = 500;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Place {
  menu, field_map, grade, fitted_map, ajuste, model_view, zoom, vertical_pan, horizontal_pan,
  rede, exaggeration, satellite, log, work_bar, cancel, convergence, hover,
};
inline constexpr std::size_t kPlaceCount = std::size_t(Place::hover) + 1;

using MainLayout = std::array<Rect, kPlaceCount>;

// The places of a window of `width` x `height`; smaller sizes than the smallest give its layout.
MainLayout main_layout(int width, int height);

}  // namespace orvanta::gui
