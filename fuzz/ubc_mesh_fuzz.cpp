// The UBC-GIF tensor mesh reader on any bytes. io::Failure is its refusal; anything else is a
// finding.
#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/ubc_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    orvanta::io::read_ubc_mesh(orvanta::fuzz::input_file(data, size, "mesh.msh"));
  } catch (const orvanta::io::Failure&) {
  }
  return 0;
}
