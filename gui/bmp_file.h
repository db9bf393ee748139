// 24-bit uncompressed BMP files from screen captures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::gui {

// The whole file for a capture of width x height pixels given as red, green, blue bytes in
// rows from top to bottom: a 14-byte file header, a 40-byte information header, then rows
// from the bottom up, each pixel blue, green, red, each row padded to a multiple of 4 bytes.
std::vector<std::uint8_t> bmp_bytes(const std::uint8_t* rgb_top_down, int width, int height);

// Writes bmp_bytes to path through a temporary file renamed over it once complete; false when
// the file cannot be written completely, and then an earlier file at path is left whole.
bool write_bmp(const std::string& path, const std::uint8_t* rgb_top_down, int width, int height);

}  // namespace orvanta::gui
