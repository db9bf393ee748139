#include "bmp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "file_size_limit.h"
#include "test_support.h"

namespace {

using orvanta::gui::bmp_bytes;

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint32_t read16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

// The snapshot of the field map: 200 x 230 pixels.
TEST(BmpFile, HeaderOfTheSnapshot) {
  const std::vector<std::uint8_t> rgb(200 * 230 * 3, 7);
  const auto b = bmp_bytes(rgb.data(), 200, 230);
  ASSERT_EQ(b.size(), 138054u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  struct Field {
    std::size_t offset, size;
    std::uint32_t value;
  };
  const Field fields[] = {{2, 4, 138054},  {6, 2, 0},    {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
                          {18, 4, 200},    {22, 4, 230}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
                          {34, 4, 138000}, {38, 4, 0},   {42, 4, 0}, {46, 4, 0},  {50, 4, 0}};
  for (const auto& f : fields)
    EXPECT_EQ(f.size == 4 ? read32(b, f.offset) : read16(b, f.offset), f.value) << f.offset;
}

// Rows run from the bottom up and pixels are blue, green, red; a width of 3 pixels needs 3
// bytes of padding per row.
TEST(BmpFile, PixelOrderAndRowPadding) {
  // 3 x 2 picture, top row red green blue, bottom row white black grey.
  const std::vector<std::uint8_t> rgb = {255, 0,   0,   0, 255, 0, 0,   0,   255,
                                         255, 255, 255, 0, 0,   0, 128, 128, 128};
  const auto b = bmp_bytes(rgb.data(), 3, 2);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  const std::vector<std::uint8_t> pixels(b.begin() + 54, b.end());
  const std::vector<std::uint8_t> expected = {255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0,
                                              0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0};
  EXPECT_EQ(pixels, expected);
}

TEST(BmpFile, WriteReportsAFolderThatDoesNotExist) {
  const std::vector<std::uint8_t> rgb(12, 1);
  EXPECT_FALSE(orvanta::gui::write_bmp("/nonexistent/modelo.bmp", rgb.data(), 2, 2));
  const auto path = std::filesystem::path(testing::TempDir()) / "modelo.bmp";
  ASSERT_TRUE(orvanta::gui::write_bmp(path.string(), rgb.data(), 2, 2));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> back{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(back, bmp_bytes(rgb.data(), 2, 2));
}

// The disk fills up part-way through a snapshot: a file size limit far below its 138,054 bytes
// makes the write fail after the file was opened. The earlier snapshot stays as it was, no
// temporary file is left, and the next write replaces it.
TEST(BmpFile, AFailedWriteLeavesTheEarlierFileWhole) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "bmp_failed_write";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto path = folder / "modelo.bmp";
  std::ofstream(path) << "earlier snapshot";
  const std::vector<std::uint8_t> rgb(200 * 230 * 3, 7);

  bool written = true;
  {
    const orvanta::test::FileSizeLimit limit(4096);
    written = orvanta::gui::write_bmp(path.string(), rgb.data(), 200, 230);
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(orvanta::test::file_text(path), "earlier snapshot");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  ASSERT_TRUE(orvanta::gui::write_bmp(path.string(), rgb.data(), 200, 230));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}),
            bmp_bytes(rgb.data(), 200, 230));
}

}  // namespace
