// A page that a browser opens from a file without a network: its style and its pictures (PNG as
// data: URIs) are inside it, and it refers to nothing outside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/figure.h"

namespace orvanta::report {

std::string base64(std::string_view bytes);
std::string escape_html(std::string_view text);

struct PageFigure {
  Figure figure;
  std::string alt;      // what the picture shows, in words
  std::string caption;  // below it; empty for none
};

struct TableRow {
  std::string name, value;
};
struct TableGroup {
  std::string heading;
  std::vector<TableRow> rows;
};

struct PageSection {
  std::string heading;
  std::string text;  // a paragraph before the figures; empty for none
  std::vector<PageFigure> figures;
  std::vector<TableGroup> table;
};

std::string html_page(const std::string& title, const std::string& subtitle,
                      const std::vector<PageSection>& sections);

}  // namespace orvanta::report
