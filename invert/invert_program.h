// orvanta_invert apart from main(), so that tests drive the whole program.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "invert/process_group.h"

namespace orvanta::invert {

// args are the command-line arguments after the program name. The summary goes to out,
// progress and errors to err. Returns the exit status: 0 only when the run reached its target
// or its iteration limit and every file was written; 1 for a failed run or bad input; 2 for a
// usage error. memory_available bounds what the run may allocate (bytes; default: what the
// system has free).
//
// With a group of several processes every one calls this with the same arguments: process 0
// reads the files, prints and writes; the others only compute, and return the same status as
// process 0 for everything but the writing of the files.
int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::uint64_t memory_available, const ProcessGroup& group);
int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       std::uint64_t memory_available);
int run_invert_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvanta::invert
