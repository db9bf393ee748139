// The UBC-GIF model reader on any bytes, on a mesh of 3 x 2 x 2 cells: its axes differ in
// length, so a slip in the reordering from the file's order to ours reads out of bounds.
// io::Failure is its refusal; anything else is a finding.
#include "fuzz/fuzz_input.h"
#include "io/failure.h"
#include "io/ubc_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvanta::model::TensorMesh mesh{
      .x0 = 0, .y0 = 0, .z0 = 0, .dx = {1, 2, 1}, .dy = {1, 1}, .dz = {0.5, 1}};
  try {
    orvanta::io::read_ubc_density(orvanta::fuzz::input_file(data, size, "density.den"), mesh);
  } catch (const orvanta::io::Failure&) {
  }
  return 0;
}
