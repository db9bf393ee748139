// The desktop program in a real window, driven as a person would: menus picked, controls
// changed, then the log, the files and the pixels read back. Each test runs in a process of its
// own (ctest), since the program's state is global.
#pragma once

// GoogleTest first: the X headers behind the toolkit define macros such as None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_draw.H>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "orvanta_relax.h"

namespace relax_test {

namespace fs = std::filesystem;

const std::string kFixtures = ORVANTA_FIXTURES "/gui/";
const std::string kSample = ORVANTA_SOURCE_DIR "/data/sample_survey.xyz";

// Red, green and blue bytes of a rectangle of the main window, rows from the top.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t k = 3 * (std::size_t(y) * std::size_t(w) + std::size_t(x));
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
  friend bool operator==(const Picture&, const Picture&) = default;
};

struct Bitmap {
  int w = 0, h = 0;
  std::vector<unsigned char> bytes;  // the whole file
  // Red, green and blue of pixel (x, y), y counted from the top as on the screen.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t row = (3 * std::size_t(w) + 3) / 4 * 4;
    const std::size_t at = 54 + std::size_t(h - 1 - y) * row + 3 * std::size_t(x);
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
  }
};

inline Bitmap read_bitmap(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  Bitmap b;
  b.bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (b.bytes.size() >= 54) {
    b.w = b.bytes[18] | b.bytes[19] << 8;
    b.h = b.bytes[22] | b.bytes[23] << 8;
  }
  return b;
}

// Pixels of a strong colour: the palette's, not the greys of the window and its background.
template <class Image>
int coloured_pixels(const Image& b) {
  int n = 0;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      const auto c = b.at(x, y);
      const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
      n += hi - lo > 100;
    }
  return n;
}

class RelaxWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display: scripts/test runs these tests under its own Xvfb";
    // Its own folder per process, so that the same test run twice at once on one machine
    // writes no file of the other.
    folder_ = fs::path(testing::TempDir()) /
              (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
               std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    setenv("HOME", folder_.c_str(), 1);  // the toolkit's settings go here, not to the user's
  }

  // A failed test's folder stays behind to be looked at.
  void TearDown() override {
    if (folder_.empty() || HasFailure()) return;
    std::error_code ignored;
    fs::current_path(testing::TempDir(), ignored);
    fs::remove_all(folder_, ignored);
  }

  void start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), "orvanta_relax");
    argv_ = args;
    for (auto& a : argv_) pointers_.push_back(a.data());
    window_ = create_main_window(int(pointers_.size()), pointers_.data());
    settle();
  }

  // Lets the window draw what was asked of it, once the worker's job has been published.
  static void settle() {
    while (work_in_progress()) Fl::wait(0.02);
    for (int i = 0; i < 20; ++i) Fl::wait(0.02);
  }

  // Loads a station file as the chooser's choice would, and waits until it is published.
  static void load(const std::string& path) {
    load_station_file(path);
    settle();
  }

  // A shown window of the program found by its title, and a widget of it by its label.
  static Fl_Window* window_titled(const std::string& title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->label() && title == w->label()) return w;
    return nullptr;
  }

  static Fl_Widget* labelled(Fl_Window* w, const std::string& label) {
    for (int i = 0; i < w->children(); ++i)
      if (w->child(i)->label() && label == w->child(i)->label()) return w->child(i);
    return nullptr;
  }

  Fl_Menu_Bar* menu() const { return static_cast<Fl_Menu_Bar*>(window_->child(0)); }

  // A widget of the main window found by its label, as a person finds it on the screen.
  Fl_Widget* child_labelled(const char* label) const {
    for (int i = 0; i < window_->children(); ++i) {
      Fl_Widget* w = window_->child(i);
      if (w->label() && std::string(w->label()) == label) return w;
    }
    return nullptr;
  }

  void pick(const char* path) {
    const Fl_Menu_Item* item = menu()->find_item(path);
    ASSERT_NE(item, nullptr) << path;
    menu()->picked(item);
    settle();
  }

  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    for (int i = 1; i <= browser1->size(); ++i) lines.emplace_back(browser1->text(i));
    return lines;
  }

  // What the screen shows in a rectangle of the main window.
  Picture capture(int x, int y, int w, int h) {
    settle();
    window_->make_current();
    Picture p{w, h, std::vector<unsigned char>(3 * std::size_t(w) * std::size_t(h))};
    fl_read_image(p.rgb.data(), x, y, w, h, 0);
    return p;
  }

  Bitmap snapshot() {
    pick("&Modelo/&Imprime");
    return read_bitmap(folder_ / "modelo.bmp");
  }

  fs::path folder_;
  Fl_Double_Window* window_ = nullptr;
  std::vector<std::string> argv_;
  std::vector<char*> pointers_;
};

}  // namespace relax_test
