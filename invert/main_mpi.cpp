#include <iostream>

#include "common/system_memory.h"
#include "distributed/mpi_group.h"
#include "invert/invert_program.h"

// Started by mpirun, the ranks share the work; started alone, MPI is never touched.
int main(int argc, char** argv) {
  using namespace orvanta;
  if (!distributed::MpiSession::launched())
    return invert::run_invert_program({argv + 1, argv + argc}, std::cout, std::cerr);
  const distributed::MpiSession session(argc, argv);
  const distributed::MpiGroup group;
  return invert::run_invert_program({argv + 1, argv + argc}, std::cout, std::cerr,
                                    common::available_memory(), group);
}
