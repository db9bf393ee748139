// The desktop program's station reader on any bytes. It answers bad text with an error string,
// so anything else (a crash, a sanitizer report, an exception that escapes) is a finding.
#include "fuzz/fuzz_input.h"
#include "gui/xyz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvanta::gui::read_xyz_file(orvanta::fuzz::input_file(data, size, "estaciones.xyz").string());
  return 0;
}
