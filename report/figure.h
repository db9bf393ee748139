// A finished figure: a PNG picture and the size it is shown at on the page.
#pragma once

#include <string>

namespace orvanta::report {

struct Figure {
  std::string png;
  int width = 0, height = 0;  // CSS pixels
};

}  // namespace orvanta::report
