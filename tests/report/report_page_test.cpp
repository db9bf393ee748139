// The report page as a whole: every figure a PNG of the size the page shows it at, nothing
// fetched from outside, text escaped, and sizes that disagree refused by name.
#include "report/report_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "png_pixels.h"
#include "report/html_page.h"

namespace orvanta::report {
namespace {

// RFC 4648's own test vectors.
TEST(ReportPage, Base64FollowsTheStandard) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"\xff\xfe", "//4="}};
  for (const auto& [bytes, text] : vectors) EXPECT_EQ(base64(bytes), text) << bytes;
}

std::string unbase64(const std::string& text) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | unsigned(digits.find(c));
    held += 6;
    if (held >= 8) out += char(bits >> (held -= 8) & 0xff);
  }
  return out;
}

// 8 x 8 stations 1 km apart over a 6 x 6 x 4 mesh of 1.5 km cells holding one dense block.
class SmallRun : public ::testing::Test {
 protected:
  SmallRun() {
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const double x = 0.5 + i, y = 0.5 + j;
        const double field = 2 * std::exp(-((x - 4) * (x - 4) + (y - 3) * (y - 3)) / 6);
        survey.stations.push_back({x, y, 0, field + 0.03 * ((i * 7 + j * 3) % 5 - 2), 0.05});
        predicted.push_back(field);
      }
    mesh.dx.assign(6, 1.5), mesh.dy.assign(6, 1.5), mesh.dz.assign(4, 1.5);
    model.assign(mesh.cell_count(), 0.0);
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 2; ++j)
        for (int i = 2; i <= 3; ++i) model[mesh.cell_index(i, j, k)] = 250;
    model[mesh.cell_index(5, 5, 3)] = -60;
    for (int i = 1; i <= 5; ++i) {
      inversion::IterationReport r;
      r.iteration = i, r.beta = 100.0 / (i * i), r.chi2 = 50.0 / i, r.phi_m = 1e3 * i;
      r.bounds_active = i - 1;
      history.push_back(r);
    }
  }

  ReportInput input(const std::string& title = "a run") const {
    return {title,
            "synthetic",
            {survey, predicted},
            {mesh, model, reference},
            {history, 1.0},
            {{"Settings", {{"bounds", "-100,400 kg/m³"}}}}};
  }

  model::Survey survey;
  std::vector<double> predicted;
  model::TensorMesh mesh;
  std::vector<double> model;
  std::vector<double> reference = {0.0};
  std::vector<inversion::IterationReport> history;
};

struct PageImage {
  int width = 0, height = 0;
  std::string alt, png;
};

// The value of attribute `name` in the tag that starts at `at`.
std::string attribute(const std::string& page, std::size_t at, const std::string& name) {
  const std::size_t end = page.find('>', at);
  const std::size_t start = page.find(' ' + name + "=\"", at);
  if (start == std::string::npos || start > end) return {};
  const std::size_t from = start + name.size() + 3;
  return page.substr(from, page.find('"', from) - from);
}

std::vector<PageImage> images_of(const std::string& page) {
  std::vector<PageImage> images;
  const std::string prefix = "data:image/png;base64,";
  for (std::size_t at = page.find("<img"); at != std::string::npos;
       at = page.find("<img", at + 1)) {
    PageImage image;
    image.width = std::stoi(attribute(page, at, "width"));
    image.height = std::stoi(attribute(page, at, "height"));
    image.alt = attribute(page, at, "alt");
    const std::string src = attribute(page, at, "src");
    EXPECT_EQ(src.rfind(prefix, 0), 0u) << image.alt;
    image.png = unbase64(src.substr(std::min(src.size(), prefix.size())));
    images.push_back(image);
  }
  return images;
}

// The page without its pictures' data.
std::string text_of(std::string page) {
  for (std::size_t at = page.find("base64,"); at != std::string::npos;
       at = page.find("base64,", at + 1))
    page.erase(at + 7, page.find('"', at) - at - 7);
  return page;
}

TEST_F(SmallRun, EveryFigureIsAPictureOfTheSizeThePageShows) {
  const std::string page = report_page(input());
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  std::vector<std::string> alts;
  for (const PageImage& image : images_of(page)) {
    alts.push_back(image.alt);
    const test::Pixels picture = test::decode_png(image.png);
    ASSERT_TRUE(picture.error.empty()) << image.alt << ": " << picture.error;
    // Drawn at twice the size shown, for fine screens.
    EXPECT_EQ(picture.width, 2 * image.width) << image.alt;
    EXPECT_EQ(picture.height, 2 * image.height) << image.alt;
  }
  const std::vector<std::string> expected = {"map of the observed gravity",
                                             "map of the gravity the model predicts",
                                             "map of the residuals",
                                             "map of the residuals divided by their uncertainties",
                                             "histogram of normalised residuals",
                                             "convergence of the inversion",
                                             "horizontal slices of the model",
                                             "vertical section A of the model",
                                             "vertical section B of the model"};
  EXPECT_EQ(alts, expected);
  const std::string text = text_of(page);
  EXPECT_NE(text.find("Delaunay"), std::string::npos);
  EXPECT_NE(text.find("-100,400 kg/m³"), std::string::npos);
  // The page refers to nothing outside itself: no address, no stylesheet or script to load.
  for (const char* outside : {"http:", "https:", "//", "url(", "@import", "<script", "<link"})
    EXPECT_EQ(text.find(outside), std::string::npos) << outside;
}

TEST_F(SmallRun, TextIsEscapedAndStationsOnALineAreDrawnAsSymbols) {
  for (std::size_t i = 0; i < survey.stations.size(); ++i) survey.stations[i].y = 2;
  const std::string page = report_page(input("<b>&\"run\""));
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;run&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<b>&"), std::string::npos);
  EXPECT_NE(page.find("symbol"), std::string::npos);
}

TEST_F(SmallRun, CellsThatAreNotActiveNeverChooseASection) {
  model[mesh.cell_index(4, 4, 0)] = 9999;
  std::vector<std::uint8_t> active(mesh.cell_count(), 1);
  active[mesh.cell_index(4, 4, 0)] = 0;
  ReportInput in = input();
  in.model.active = active;
  const std::string text = text_of(report_page(in));
  EXPECT_EQ(text.find("9999"), std::string::npos);
  EXPECT_NE(text.find(": 250 kg/m³"), std::string::npos);
}

TEST_F(SmallRun, SizesThatDisagreeAreRefusedByName) {
  const std::vector<double> short_predicted(predicted.begin(), predicted.end() - 1);
  const std::vector<double> short_model(model.begin(), model.end() - 1);
  const std::vector<double> two_references = {0, 1};
  const std::vector<std::uint8_t> short_active(3, 1);
  struct Case {
    ReportInput in;
    std::string says;
  };
  std::vector<Case> cases;
  cases.push_back({input(), "predicted values"});
  cases.back().in.data.predicted = short_predicted;
  cases.push_back({input(), "model values"});
  cases.back().in.model.values = short_model;
  cases.push_back({input(), "reference values"});
  cases.back().in.model.reference = two_references;
  cases.push_back({input(), "active flags"});
  cases.back().in.model.active = short_active;
  for (const auto& c : cases) {
    try {
      report_page(c.in);
      ADD_FAILURE() << c.says;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace orvanta::report
