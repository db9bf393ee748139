// Frames per second of the contour widget and the model block view, drawn in immediate mode
// into a real window: a 100 x 100 grid with 40 levels as colour map with isolines on both
// layers, the default isolines, and a model of 10,000 cubes. Needs an X display; under Xvfb run
//   LIBGL_ALWAYS_SOFTWARE=1 DISPLAY=:N build/release/bench/contour_gl_bench
// Each frame is drawn and finished (glFinish) before the next begins.
#include <FL/Fl.H>
#include <FL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "cube_model.h"
#include "fl_gl_isomesh.h"

namespace {

constexpr int kWindowSide = 400;

class finished_view : public fl_gl_isomesh {
 public:
  using fl_gl_isomesh::fl_gl_isomesh;
  void draw() override {
    fl_gl_isomesh::draw();
    glFinish();
  }
};

// 2,000 stations jittered about a 50 x 40 lattice over 400 x 300 km, over a high and a low.
TMatrix<double> stations() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> jitter(-3.0, 3.0);
  const auto bump = [](double x, double y, double cx, double cy, double r) {
    return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r));
  };
  TMatrix<double> d(2000, 3);
  for (int i = 0; i < 2000; ++i) {
    const double x = 8.0 * (i % 50) + 4 + jitter(rng), y = 7.5 * (i / 50) + 3.75 + jitter(rng);
    d[i][0] = x, d[i][1] = y;
    d[i][2] = 40 * bump(x, y, 120, 100, 60) - 25 * bump(x, y, 290, 210, 45);
  }
  return d;
}

// Shows the view and draws its first frame; false without a display.
bool shown(finished_view& v) {
  if (!std::getenv("DISPLAY")) return false;
  v.show();
  for (int i = 0; i < 200 && !v.valid(); ++i) Fl::wait(0.05);
  return true;
}

// Labelled with the OpenGL renderer, so that a figure says whether it is software or hardware.
void frames(benchmark::State& state, finished_view& v) {
  v.make_current();
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  for (auto _ : state) {
    v.redraw();
    Fl::flush();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

std::unique_ptr<finished_view> contour_view(int mode) {
  auto v = std::make_unique<finished_view>(0, 0, kWindowSide, kWindowSide, "bench");
  TMatrix<double> d = stations();
  v->set_input_data(d);
  v->set_palette(4);
  v->surface_mode = v->map_mode = mode;
  v->rot_x = 30;
  v->graph_cb();
  return v;
}

void ColourMapWithIsolines100x100Grid40Levels(benchmark::State& state) {
  static const auto v = contour_view(3);
  if (!shown(*v)) return state.SkipWithError("no X display");
  state.counters["triangles"] = double(v->map_mesh.tris.size());
  state.counters["segments"] = double(v->iso_lines.lines.size());
  frames(state, *v);
}

void Isolines100x100Grid40Levels(benchmark::State& state) {
  static const auto v = contour_view(1);
  if (!shown(*v)) return state.SkipWithError("no X display");
  state.counters["segments"] = double(v->iso_lines.lines.size());
  frames(state, *v);
}

void CubeModel10000(benchmark::State& state) {
  static const auto v = [] {
    auto view = std::make_unique<finished_view>(0, 0, kWindowSide, kWindowSide, "bench");
    // Densities spread over every class, varying from cube to cube.
    TMatrix<double> m = cube_model::corners(25, 20, 20, 5, [](unsigned i, unsigned j, unsigned k) {
      return 300 * std::sin(0.7 * i + 1.3 * j + 2.1 * k);
    });
    view->bgColor(0.78f, 0.78f, 0.78f);
    view->show_surface = view->show_map = view->show_palette = false;
    view->show_model = true;
    view->rot_x = 65, view->rot_y = 20;
    view->set_input_data(m);
    view->graph_cb();
    return view;
  }();
  if (!shown(*v)) return state.SkipWithError("no X display");
  state.counters["cubes"] = double(v->data_shifted.n_rows / 8);
  frames(state, *v);
}

BENCHMARK(ColourMapWithIsolines100x100Grid40Levels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);
BENCHMARK(Isolines100x100Grid40Levels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(CubeModel10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
