// Running the widget in a real window: a widget that keeps a copy of each frame it draws, and
// helpers to wait for a frame, find the pixel of a scene point and save a frame for a person to
// look at. The tests need an X display with OpenGL (scripts/test starts Xvfb with Mesa).
#pragma once

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "contour_view.h"
#include "fl_gl_isomesh.h"

namespace gl_capture {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
  }
};

struct Frame {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;  // rows from the bottom, as OpenGL reads them

  Rgb at(int x, int row) const {
    EXPECT_TRUE(x >= 0 && x < w && row >= 0 && row < h) << "pixel " << x << ", " << row;
    if (x < 0 || x >= w || row < 0 || row >= h) return {-1, -1, -1};
    const std::size_t k = 3 * (std::size_t(row) * std::size_t(w) + std::size_t(x));
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

// The frame is read back from the buffer just drawn, before FLTK swaps it to the screen.
class captured_view : public fl_gl_isomesh {
 public:
  using fl_gl_isomesh::fl_gl_isomesh;
  Frame last;
  int frames = 0;

  void draw() override {
    fl_gl_isomesh::draw();
    glFinish();
    last.w = w(), last.h = h();
    last.rgb.assign(3 * std::size_t(w()) * std::size_t(h()), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, last.rgb.data());
    ++frames;
  }
};

// Shows the window if needed, asks for a redraw and runs the event loop until the frame is
// drawn, for at most about ten seconds.
inline bool next_frame(captured_view& v) {
  const int before = v.frames;
  if (!v.shown()) v.show();
  v.redraw();
  for (int i = 0; i < 200 && v.frames == before; ++i) Fl::wait(0.05);
  return v.frames > before;
}

struct Pixel {
  int x, row;
};

// The pixel under scene point (x, y) when the view transform is the identity.
inline Pixel pixel_of(const Frame& f, double x, double y) {
  const auto e = orvanta::contour::ortho_extents(f.w, f.h);
  return {static_cast<int>(std::floor((x - e.left) / (e.right - e.left) * f.w)),
          static_cast<int>(std::floor((y - e.bottom) / (e.top - e.bottom) * f.h))};
}

inline Rgb colour_at(const Frame& f, double x, double y) {
  const Pixel p = pixel_of(f, x, y);
  return f.at(p.x, p.row);
}

// OpenGL rounds colours given as fractions to the nearest byte, within one step.
inline bool near(const Rgb& a, const Rgb& b, int tol = 1) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Whether colour c appears within `reach` pixels of scene point (x, y) along x (vertical
// lines) or along y (horizontal lines): a line of the scene may land on either neighbour.
inline bool seen_near(const Frame& f, double x, double y, const Rgb& c, bool along_x,
                      int reach = 2) {
  const Pixel p = pixel_of(f, x, y);
  for (int d = -reach; d <= reach; ++d) {
    const int px = along_x ? p.x + d : p.x, row = along_x ? p.row : p.row + d;
    if (px >= 0 && px < f.w && row >= 0 && row < f.h && near(f.at(px, row), c)) return true;
  }
  return false;
}

// Writes the frame as a binary PPM into the test's artefact folder, top row first.
inline void save(const Frame& f, const std::string& name) {
  const std::filesystem::path dir = ORVANTA_ARTEFACTS;
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / (name + ".ppm"), std::ios::binary);
  out << "P6\n" << f.w << ' ' << f.h << "\n255\n";
  for (int row = f.h - 1; row >= 0; --row)
    out.write(reinterpret_cast<const char*>(&f.rgb[3 * std::size_t(row) * std::size_t(f.w)]),
              3 * f.w);
}

// Skips a test where no X display is reachable.
class GlWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display: scripts/test runs these tests under its own Xvfb";
  }
};

}  // namespace gl_capture
