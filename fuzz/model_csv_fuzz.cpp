// The model table reader on any bytes: it sets up a mesh from the rows' cell centres and sizes.
// io::Failure is its refusal; anything else is a finding.
#include "fuzz/fuzz_input.h"
#include "io/csv_tables.h"
#include "io/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    orvanta::io::read_model_csv(orvanta::fuzz::input_file(data, size, "model.csv"));
  } catch (const orvanta::io::Failure&) {
  }
  return 0;
}
