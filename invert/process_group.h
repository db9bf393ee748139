// The processes that run one orvanta_invert together (one alone, or the ranks of mpirun):
// process 0 reads the input, tells the others the plan, and writes the results; every process
// builds and holds its own block of sensitivity rows (inversion/row_share.h).
#pragma once

#include <string>

#include "inversion/row_share.h"

namespace orvanta::invert {

class ProcessGroup : public inversion::RowShare {
 public:
  // Process 0's `bytes` replace every other process's.
  virtual void broadcast(std::string& bytes) const = 0;
  // How many processes of the group share this machine's memory.
  virtual int processes_here() const = 0;
};

class LoneProcess final : public ProcessGroup {
 public:
  int rank() const override { return 0; }
  int size() const override { return 1; }
  void sum(inversion::CompensatedVector&) const override {}
  void gather_rows(std::span<double>) const override {}
  void agree(const std::string& failure) const override { lone_.agree(failure); }
  void broadcast(std::string&) const override {}
  int processes_here() const override { return 1; }

 private:
  inversion::SingleProcess lone_;
};

}  // namespace orvanta::invert
