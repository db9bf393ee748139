/*
 * Trims the typed text, parses it and tests it in turn for being whole, for the width limits and
 * for the resulting height; the first failed test supplies the problem and leaves size empty.
 */
#include "gui/picture_size.h"

#include <algorithm>
#include <cmath>

#include "common/format_text.h"
#include "io/number.h"

namespace orvanta::gui {

using common::format_text;

PictureSizeReading picture_size(int view_width, int view_height, const std::string& typed_width,
                                int largest) {
  const auto first = typed_width.find_first_not_of(" \t");
  if (first == std::string::npos) return {PictureSize{view_width, view_height}, ""};
  const std::string text =
      typed_width.substr(first, typed_width.find_last_not_of(" \t") - first + 1);
  const auto width = io::parse_number(text);
  if (!width || *width != std::floor(*width))
    return {std::nullopt,
            format_text("Largura \"%s\": debe ser un numero entero de pixeles", text.c_str())};
  if (*width < view_width || *width > largest)
    return {std::nullopt, format_text("Largura %g: debe estar entre %d (la vista en pantalla) y %d",
                                      *width, view_width, largest)};
  // The width is a double, so nothing is cut by integer division: a 400 x 300 view at width 1001
  // gives 750.75, rounded to 751.
  const double height = std::round(*width * view_height / view_width);
  if (height > largest)
    return {std::nullopt,
            format_text("Largura %g: la altura de %g pixeles pasa de %d", *width, height, largest)};
  // The width is at least the view's, so max matters only for a view without height.
  return {PictureSize{int(*width), int(std::max(1.0, height))}, ""};
}

}  // namespace orvanta::gui
