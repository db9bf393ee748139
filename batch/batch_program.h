// The console dialogue of orvanta_batch, apart from main() so that tests can drive it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvanta::batch {

// args are the command-line arguments after the program name. Results go to output_folder.
// Returns the process exit status.
int run_batch_program(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err, const std::filesystem::path& output_folder);

}  // namespace orvanta::batch
