// The batch program's station reader on any bytes. It answers bad text with an error string,
// so anything else (a crash, a sanitizer report, an exception that escapes) is a finding.
#include "batch/observations.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvanta::batch::read_observations(orvanta::fuzz::input_file(data, size, "dados.xyz"));
  return 0;
}
