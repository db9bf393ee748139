// Pictures as PNG files: 8-bit RGB, written through libpng (Debian libpng-dev).
#pragma once

#include <cstdint>
#include <filesystem>

namespace orvanta::io {

// `rgb_top_down` holds width x height pixels as red, green and blue bytes in rows from the top.
// Written through a temporary file renamed over `path` once complete. Throws Failure, writing
// nothing, for an image without pixels, and when the file cannot be written; an earlier file
// stays as it was.
void write_png(const std::filesystem::path& path, const std::uint8_t* rgb_top_down, int width,
               int height);

}  // namespace orvanta::io
