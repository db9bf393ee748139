// orvanta_invert's station reader on any bytes, its format told from the content as the
// program does: .xyz, a table with a header, or a UBC-GIF observation file. Each input is read
// twice, as kilometres and as longitude and latitude projected by PROJ. io::Failure is the
// reader's refusal; anything else is a finding, and so is a station read beyond the limits
// every reader holds stations to, where the inversion's arithmetic overflows.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/station_file.h"
#include "io/station_limits.h"

namespace {

void read(const std::filesystem::path& path, const orvanta::io::StationReadOptions& options) {
  try {
    for (const auto& station : orvanta::io::read_station_file(path, options).stations)
      if (const std::string problem = orvanta::io::station_limit_problem(station);
          !problem.empty()) {
        std::fprintf(stderr, "fuzz: a station read beyond the limits: %s\n", problem.c_str());
        std::abort();
      }
  } catch (const orvanta::io::Failure&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = orvanta::fuzz::input_file(data, size, "stations.txt");
  read(path, {});
  read(path, {.geographic = true});
  return 0;
}
