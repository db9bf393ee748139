// orvanta_invert's station reader on any bytes, its format told from the content as the
// program does: .xyz, a table with a header, or a UBC-GIF observation file. Each input is read
// twice, as kilometres and as longitude and latitude projected by PROJ. io::Failure is the
// reader's refusal; anything else is a finding.
#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/station_file.h"

namespace {

void read(const std::filesystem::path& path, const orvanta::io::StationReadOptions& options) {
  try {
    orvanta::io::read_station_file(path, options);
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
