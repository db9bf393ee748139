// libFuzzer hands each input over as bytes, but the readers take a path: the bytes go to a
// scratch file of this process in the temporary folder, rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvanta::fuzz {

// The scratch file `name` (e.g. "stations.xyz") holding exactly these bytes. Aborts when it
// cannot be written, since every later run would then test nothing.
std::filesystem::path input_file(const std::uint8_t* data, std::size_t size, std::string_view name);

}  // namespace orvanta::fuzz
