// PNG files read back through libpng's own reader, and the header bytes as the PNG format lays
// them out (signature, then IHDR: width, height, bit depth, colour type).
#include "io/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/failure.h"
#include "png_pixels.h"
#include "scratch_folder.h"
#include "test_support.h"

namespace orvanta::io {
namespace {

std::uint32_t big_endian(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(b[at + i]);
  return v;
}

TEST(PngFile, ReadsBackAsEightBitRgbWithEveryPixelInPlace) {
  const test::ScratchFolder folder;
  constexpr int kW = 5, kH = 3;
  std::vector<std::uint8_t> rgb(3 * kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &rgb[std::size_t(3 * (y * kW + x))];
      p[0] = std::uint8_t(40 * x), p[1] = std::uint8_t(100 * y), p[2] = std::uint8_t(255 - x - y);
    }
  write_png(folder / "view.png", rgb.data(), kW, kH);

  const std::string bytes = test::file_text(folder / "view.png");
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(bytes, 16), std::uint32_t(kW));
  EXPECT_EQ(big_endian(bytes, 20), std::uint32_t(kH));
  EXPECT_EQ(int(bytes[24]), 8);  // bits per sample
  EXPECT_EQ(int(bytes[25]), 2);  // colour type 2: RGB, no alpha, no palette

  const test::Pixels back = test::read_png(folder / "view.png");
  ASSERT_TRUE(back.error.empty()) << back.error;
  EXPECT_EQ(back.width, kW);
  EXPECT_EQ(back.height, kH);
  EXPECT_EQ(back.rgb, rgb);

  // Bytes made in memory, at either effort, hold the same pixels.
  for (const PngEffort effort : {PngEffort::smallest, PngEffort::quick}) {
    const test::Pixels decoded = test::decode_png(png_bytes(rgb.data(), kW, kH, effort));
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.rgb, rgb);
  }
  EXPECT_THROW(png_bytes(rgb.data(), 0, kH), std::invalid_argument);
}

TEST(PngFile, EmptyImagesAndUnwritablePathsFailLeavingEarlierFilesWhole) {
  const test::ScratchFolder folder;
  const auto earlier = folder.write("view.png", "earlier");
  const std::vector<std::uint8_t> pixel(3, 9);
  const struct { int w, h; } empty[] = {{0, 3}, {3, 0}, {-1, 2}};
  for (const auto& size : empty) {
    EXPECT_THROW(write_png(earlier, pixel.data(), size.w, size.h), Failure)
        << size.w << " x " << size.h;
    EXPECT_EQ(test::file_text(earlier), "earlier");
  }
  EXPECT_THROW(write_png(folder / "missing" / "view.png", pixel.data(), 1, 1), Failure);
}

}  // namespace
}  // namespace orvanta::io
