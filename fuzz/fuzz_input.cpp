#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace orvanta::fuzz {

std::filesystem::path input_file(const std::uint8_t* data, std::size_t size,
                                 std::string_view name) {
  // The process id keeps the scratch files of parallel fuzzing jobs apart.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("orvanta-fuzz-" + std::to_string(getpid()) + "-" + std::string(name));
  // A new file each time: ext4 flushes a file cut to nothing and rewritten to the disk on
  // close, which would make every run wait for it.
  std::filesystem::remove(path);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write the scratch file %s\n", path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace orvanta::fuzz
