// Pictures as PNG files: 8-bit RGB, written through libpng (Debian libpng-dev).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvanta::io {

// How hard the encoder works: `smallest` tries every row filter at zlib's default level;
// `quick` takes one filter at a low level, about three times faster for files about a quarter
// larger (for pictures made on every run, such as the figures of a report).
enum class PngEffort { smallest, quick };

// The PNG file's bytes for `rgb_top_down` (as below). Throws std::bad_alloc, and
// std::invalid_argument for an image without pixels or one libpng refuses.
std::string png_bytes(const std::uint8_t* rgb_top_down, int width, int height,
                      PngEffort effort = PngEffort::smallest);

// `rgb_top_down` holds width x height pixels as red, green and blue bytes in rows from the top.
// Written through a temporary file renamed over `path` once complete. Throws Failure, writing
// nothing, for an image without pixels, and when the file cannot be written; an earlier file
// stays as it was.
void write_png(const std::filesystem::path& path, const std::uint8_t* rgb_top_down, int width,
               int height);

}  // namespace orvanta::io
