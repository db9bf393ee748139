#include "io/png_file.h"

#include <png.h>

#include <new>
#include <stdexcept>
#include <string>

#include "common/pending_file.h"
#include "io/failure.h"

namespace orvanta::io {
namespace {

// libpng reports its errors by a long jump back into encode(); nothing that this callback
// owns may be alive when it jumps, so the allocation failure is only noted inside the catch.
void append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    out->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// The whole file in memory; false when libpng gave up (out of memory among others). Only
// trivially destructible locals live between setjmp and the long jump.
bool encode(std::string& out, const std::uint8_t* rgb, int width, int height, PngEffort effort) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, flush_nothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (effort == PngEffort::quick) {
    // Measured on a report's smooth colour maps: zlib level 3 with the "up" filter alone
    // takes a third of the default's time for files a quarter larger.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  }
  png_write_info(png, info);
  const std::size_t row = 3 * std::size_t(width);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + std::size_t(y) * row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string nothing_to_write(int width, int height) {
  return "an image of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels has nothing to write";
}

}  // namespace

std::string png_bytes(const std::uint8_t* rgb_top_down, int width, int height, PngEffort effort) {
  if (width <= 0 || height <= 0 || !rgb_top_down)
    throw std::invalid_argument(nothing_to_write(width, height));
  std::string encoded;
  if (!encode(encoded, rgb_top_down, width, height, effort))
    throw std::invalid_argument("the picture could not be encoded as PNG");
  return encoded;
}

void write_png(const std::filesystem::path& path, const std::uint8_t* rgb_top_down, int width,
               int height) {
  if (width <= 0 || height <= 0 || !rgb_top_down)
    throw Failure(path, 0, nothing_to_write(width, height));
  std::string encoded;
  if (!encode(encoded, rgb_top_down, width, height, PngEffort::smallest))
    throw Failure(path, 0, "the picture could not be encoded as PNG");
  common::PendingFile file(path);
  file.stream().write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  if (!file.written() || !file.commit()) throw Failure(path, 0, "cannot be written");
}

}  // namespace orvanta::io
