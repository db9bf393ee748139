// The ranks of an MPI job (mpirun -np N orvanta_invert ...) as one process group: the station
// rows are shared among the ranks and the products are summed over them.
#pragma once

#include <mpi.h>

#include "invert/process_group.h"

namespace orvanta::distributed {

// MPI_Init and MPI_Finalize around the program.
class MpiSession {
 public:
  MpiSession(int& argc, char**& argv);
  ~MpiSession();
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;

  // Whether this process was started by mpirun (or another MPI launcher): without one, the
  // program runs alone and never starts MPI.
  static bool launched();
};

class MpiGroup final : public invert::ProcessGroup {
 public:
  MpiGroup();

  int rank() const override { return rank_; }
  int size() const override { return size_; }
  // Summed on rank 0 and sent back, so that every rank holds the same bits whatever order
  // the library would have summed in: the ranks then take the same steps and stop together.
  void sum(inversion::CompensatedVector& values) const override;
  void gather_rows(std::span<double> values) const override;
  void agree(const std::string& failure) const override;
  void broadcast(std::string& bytes) const override;
  int processes_here() const override { return here_; }

 private:
  int rank_ = 0, size_ = 1, here_ = 1;
};

}  // namespace orvanta::distributed
