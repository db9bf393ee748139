// orvanta_invert's command line with a TOML parameter file of any bytes: toml++ parses it, the
// options take its values. A refusal comes back as exit status 2 with a message; anything else
// (a crash, a sanitizer report, an exception that escapes) is a finding.
#include "fuzz/fuzz_input.h"
#include "invert/invert_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto config = orvanta::fuzz::input_file(data, size, "parameters.toml");
  orvanta::invert::parse_command_line({"--config", config.string(), "stations.xyz"});
  return 0;
}
