// Pictures read back by libpng's own reader as 8-bit RGB, from a file or from bytes in memory.
// The test program links PNG::PNG.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::test {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
  std::string error;              // libpng's message when the picture could not be read
  const std::uint8_t* at(int x, int y) const {
    return &rgb[3 * (std::size_t(y) * std::size_t(width) + std::size_t(x))];
  }
};

inline Pixels finish_png(png_image& image, bool begun) {
  Pixels p;
  if (!begun) {
    p.error = image.message;
    return p;
  }
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
    p.error = image.message;
    p.rgb.clear();
    return p;
  }
  p.width = int(image.width), p.height = int(image.height);
  return p;
}

inline Pixels read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  return finish_png(image, png_image_begin_read_from_file(&image, path.c_str()));
}

inline Pixels decode_png(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  return finish_png(image, png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
}

}  // namespace orvanta::test
