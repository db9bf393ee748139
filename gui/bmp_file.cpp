#include "gui/bmp_file.h"

#include "common/pending_file.h"

namespace orvanta::gui {
namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v & 0xFF);
  b[at + 1] = std::uint8_t((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> bmp_bytes(const std::uint8_t* rgb_top_down, int width, int height) {
  const std::size_t w = std::size_t(width), h = std::size_t(height);
  const std::size_t row = (3 * w + 3) / 4 * 4;
  const std::size_t pixels = row * h;
  std::vector<std::uint8_t> b(54 + pixels, 0);
  b[0] = 'B', b[1] = 'M';
  put32(b, 2, std::uint32_t(54 + pixels));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, std::uint32_t(width));
  put32(b, 22, std::uint32_t(height));
  put16(b, 26, 1);
  put16(b, 28, 24);
  put32(b, 34, std::uint32_t(pixels));
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = rgb_top_down + (h - 1 - y) * 3 * w;
    std::uint8_t* dst = b.data() + 54 + y * row;
    for (std::size_t x = 0; x < w; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return b;
}

bool write_bmp(const std::string& path, const std::uint8_t* rgb_top_down, int width, int height) {
  const std::vector<std::uint8_t> bytes = bmp_bytes(rgb_top_down, width, height);
  common::PendingFile file(path);
  file.stream().write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
  return file.written() && file.commit();
}

}  // namespace orvanta::gui
