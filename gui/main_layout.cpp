#include "gui/main_layout.h"

#include <algorithm>

namespace orvanta::gui {
namespace {

// The layout at 800 x 500, in Place order.
constexpr MainLayout kSmallest{{
    {2, 2, 298, 26},      // menu
    {5, 35, 200, 230},    // field_map
    {210, 45, 65, 90},    // grade
    {5, 267, 200, 230},   // fitted_map
    {208, 140, 83, 26},   // ajuste
    {302, 2, 496, 380},   // model_view
    {620, 390, 70, 73},   // zoom
    {285, 200, 15, 85},   // vertical_pan
    {500, 386, 85, 15},   // horizontal_pan
    {215, 185, 68, 187},  // rede
    {615, 470, 50, 25},   // exaggeration
    {698, 388, 95, 45},   // satellite
    {210, 405, 400, 76},  // log
    {210, 380, 215, 20},  // work_bar
    {430, 380, 65, 20},   // cancel
    {700, 437, 96, 60},   // convergence
    {210, 482, 400, 15},  // hover
}};

Rect moved(Rect r, int dx, int dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }
Rect grown(Rect r, int dw, int dh) { return {r.x, r.y, r.w + dw, r.h + dh}; }

}  // namespace

MainLayout main_layout(int width, int height) {
  const int dw = std::max(width, kSmallestWidth) - kSmallestWidth;
  const int dh = std::max(height, kSmallestHeight) - kSmallestHeight;
  // The maps share a third of the extra width and the model view takes the rest; the maps
  // split the extra height, and the model view takes all of it above the bottom strip.
  const int maps = dw / 3, view = dw - maps, upper = dh / 2;
  MainLayout l = kSmallest;
  const auto at = [&l](Place p) -> Rect& { return l[std::size_t(p)]; };
  at(Place::field_map) = grown(at(Place::field_map), maps, upper);
  at(Place::fitted_map) = grown(moved(at(Place::fitted_map), 0, upper), maps, dh - upper);
  for (Place p : {Place::grade, Place::ajuste, Place::rede, Place::vertical_pan})
    at(p) = moved(at(p), maps, 0);
  at(Place::model_view) = grown(moved(at(Place::model_view), maps, 0), view, dh);
  for (Place p : {Place::work_bar, Place::log, Place::hover})
    at(p) = grown(moved(at(p), maps, dh), view, 0);
  for (Place p : {Place::cancel, Place::horizontal_pan, Place::zoom, Place::exaggeration,
                  Place::satellite, Place::convergence})
    at(p) = moved(at(p), dw, dh);
  return l;
}

}  // namespace orvanta::gui
