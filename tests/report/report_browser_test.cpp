// The report as a reader sees it: headless Chromium opens the page of a small synthetic run
// from its file, with every network feature off, and takes a screenshot. Each figure is a white
// card on the grey page; the screenshot must show one card of the right size for every picture
// of the page, each with ink of several colours. Skips where Chromium is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "inversion/regularised_inversion.h"
#include "png_pixels.h"
#include "report/html_page.h"
#include "report/report_page.h"
#include "scratch_folder.h"
#include "test_support.h"
#include "two_blocks.h"

namespace orvanta::report {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = 1280, kWindowHeight = 6000;

std::string chromium_program() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(from, to - from)) / "chromium";
    if (fs::exists(candidate)) return candidate.string();
    from = to + 1;
  }
  return {};
}

// The page's screenshot, or the reason there is none.
test::Pixels screenshot(const fs::path& page, const fs::path& folder) {
  const fs::path png = folder / (page.stem().string() + ".png");
  const fs::path log = folder / (page.stem().string() + ".log");
  const fs::path profile = folder / (page.stem().string() + "-profile");
  const std::string command =
      "timeout 120 '" + chromium_program() +
      "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--disable-default-apps --no-proxy-server --hide-scrollbars --force-device-scale-factor=1 "
      "--user-data-dir='" +
      profile.string() + "' --screenshot='" + png.string() +
      "' --window-size=" + std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight) +
      " 'file://" + fs::absolute(page).string() + "' >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  test::Pixels shot = test::read_png(png);
  if (status != 0 || !shot.error.empty())
    shot.error = "chromium ended with status " + std::to_string(status) + ": " +
                 test::file_text(log).substr(0, 2000);
  return shot;
}

struct Card {
  int x0, y0, x1, y1;  // inclusive
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  bool inside(const Card& o) const {
    return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1 &&
           !(x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1);
  }
};

bool white(const test::Pixels& p, int x, int y) {
  const auto* c = p.at(x, y);
  return c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
}

// The bounding boxes of the large white regions that lie in no other: the figures' margins.
std::vector<Card> white_cards(const test::Pixels& p) {
  std::vector<std::uint8_t> seen(std::size_t(p.width) * std::size_t(p.height), 0);
  std::vector<Card> found;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (seen[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] || !white(p, x, y)) continue;
      Card box{x, y, x, y};
      stack.push_back({x, y});
      seen[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        box = {std::min(box.x0, cx), std::min(box.y0, cy), std::max(box.x1, cx),
               std::max(box.y1, cy)};
        const std::pair<int, int> next[] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& [nx, ny] : next) {
          if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
          auto& mark = seen[std::size_t(ny) * std::size_t(p.width) + std::size_t(nx)];
          if (mark || !white(p, nx, ny)) continue;
          mark = 1;
          stack.push_back({nx, ny});
        }
      }
      if (box.width() >= 150 && box.height() >= 100) found.push_back(box);
    }
  std::vector<Card> outer;
  for (const Card& c : found)
    if (std::none_of(found.begin(), found.end(), [&](const Card& o) { return c.inside(o); }))
      outer.push_back(c);
  return outer;
}

struct Ink {
  double share = 0;  // of the card's pixels that are not white
  int colours = 0;   // distinct colours among them, 5 bits a channel
};

Ink ink_in(const test::Pixels& p, const Card& c) {
  std::set<int> colours;
  long inked = 0;
  for (int y = c.y0; y <= c.y1; ++y)
    for (int x = c.x0; x <= c.x1; ++x) {
      if (white(p, x, y)) continue;
      ++inked;
      const auto* v = p.at(x, y);
      colours.insert((v[0] >> 3) << 10 | (v[1] >> 3) << 5 | (v[2] >> 3));
    }
  return {double(inked) / (double(c.width()) * c.height()), int(colours.size())};
}

struct Shown {
  int width, height;
};

// The sizes the page gives its pictures, in order.
std::vector<Shown> picture_sizes(const std::string& page) {
  std::vector<Shown> sizes;
  for (std::size_t at = page.find("<img width=\""); at != std::string::npos;
       at = page.find("<img width=\"", at + 1)) {
    const std::size_t h = page.find("height=\"", at);
    sizes.push_back({std::stoi(page.substr(at + 12)), std::stoi(page.substr(h + 8))});
  }
  return sizes;
}

// What is wrong with the screenshot of a page whose pictures have these sizes: an empty list
// when every picture shows as a card of its size with ink of several colours.
std::vector<std::string> figure_problems(const test::Pixels& shot, std::vector<Shown> expected) {
  std::vector<std::string> problems;
  // The page must end inside the window, or figures below it would go unseen.
  for (int x = 0; x < shot.width; ++x)
    if (white(shot, x, shot.height - 1)) {
      problems.push_back("the page runs past the bottom of the window");
      break;
    }
  std::vector<Card> cards = white_cards(shot);
  if (cards.size() != expected.size())
    problems.push_back(std::to_string(cards.size()) + " figures shown of " +
                       std::to_string(expected.size()));
  for (const Card& c : cards) {
    const auto same = std::find_if(expected.begin(), expected.end(), [&](const Shown& s) {
      return std::abs(s.width - c.width()) <= 2 && std::abs(s.height - c.height()) <= 2;
    });
    const std::string where = std::to_string(c.width()) + " x " + std::to_string(c.height()) +
                              " at " + std::to_string(c.x0) + ", " + std::to_string(c.y0);
    if (same == expected.end()) {
      problems.push_back("a white area of " + where + " is no picture of the page");
      continue;
    }
    expected.erase(same);
    const Ink ink = ink_in(shot, c);
    if (ink.share < 0.02 || ink.colours < 16)
      problems.push_back("the figure of " + where +
                         " is nearly blank: " + std::to_string(ink.share * 100) + " % ink of " +
                         std::to_string(ink.colours) + " colours");
  }
  return problems;
}

// 100 stations over 10 x 10 x 5 cells of 1 km holding two blocks, inverted to its target.
std::string synthetic_report() {
  const auto t = inversion::testing::two_blocks(10, 5, 0.1, 21);
  const auto result = inversion::invert(t.survey, t.truth.mesh, {}, {}, {});
  const std::vector<double> reference = {0.0};
  return report_page({"orvanta_invert: two blocks",
                      "A synthetic run for the browser test",
                      {t.survey, result.predicted},
                      {result.model.mesh, result.model.density, reference},
                      {result.history, 1.0},
                      {{"Result", {{"stopping rule", "target misfit reached"}}}}});
}

// A white PNG of width x height pixels.
std::string white_png(int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width), image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  const std::vector<std::uint8_t> pixels(3 * std::size_t(width) * std::size_t(height), 255);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  return bytes;
}

// A copy of the page with its first picture gone (a broken image) and its second drawn blank.
std::string spoilt(std::string page) {
  const std::string data = "base64,";
  const std::size_t first = page.find(data) + data.size();
  page.erase(first, page.find('"', first) - first);
  const std::size_t second = page.find(data, first) + data.size();
  const std::size_t end = page.find('"', second);
  const Shown shown = picture_sizes(page)[1];
  page.replace(second, end - second, base64(white_png(2 * shown.width, 2 * shown.height)));
  return page;
}

TEST(ReportInBrowser, EveryFigureShowsWithInkOnAPageOfItsOwn) {
  if (chromium_program().empty())
    GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  const test::ScratchFolder folder;
  const std::string page = synthetic_report();
  const fs::path file = folder.write("report.html", page);
  const test::Pixels shot = screenshot(file, folder.path());
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  const auto sizes = picture_sizes(page);
  EXPECT_EQ(sizes.size(), 9u);
  for (const auto& problem : figure_problems(shot, sizes)) ADD_FAILURE() << problem;

  // The same checks find a page with a picture missing and one drawn blank.
  const fs::path bad = folder.write("spoilt.html", spoilt(page));
  const test::Pixels bad_shot = screenshot(bad, folder.path());
  ASSERT_TRUE(bad_shot.error.empty()) << bad_shot.error;
  const auto problems = figure_problems(bad_shot, sizes);
  const auto says = [&](const std::string& what) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(says("8 figures shown of 9")) << testing::PrintToString(problems);
  EXPECT_TRUE(says("nearly blank")) << testing::PrintToString(problems);
}

}  // namespace
}  // namespace orvanta::report
