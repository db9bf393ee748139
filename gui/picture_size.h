// The size of an exported picture of a view: the view's own on the screen, or a larger width
// typed by the user with the height that keeps the view's shape.
#pragma once

#include <optional>
#include <string>

namespace orvanta::gui {

struct PictureSize {
  int width = 0, height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct PictureSizeReading {
  std::optional<PictureSize> size;
  std::string problem;  // a log line in the program's Spanish, when size is empty
};

// Blank text keeps the view's size. Otherwise a whole number of pixels from the view's width
// up to `largest`, the height rounded to the nearest pixel and refused beyond `largest` too.
PictureSizeReading picture_size(int view_width, int view_height, const std::string& typed_width,
                                int largest);

}  // namespace orvanta::gui
