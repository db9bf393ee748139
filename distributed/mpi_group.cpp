#include "distributed/mpi_group.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace orvanta::distributed {
namespace {

// MPI counts are ints: long vectors go in pieces.
constexpr std::size_t kPiece = std::size_t(1) << 30;

void broadcast_bytes(char* data, std::size_t size, int root) {
  for (std::size_t at = 0; at < size; at += kPiece)
    MPI_Bcast(data + at, int(std::min(kPiece, size - at)), MPI_CHAR, root, MPI_COMM_WORLD);
}

}  // namespace

MpiSession::MpiSession(int& argc, char**& argv) { MPI_Init(&argc, &argv); }

MpiSession::~MpiSession() { MPI_Finalize(); }

bool MpiSession::launched() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_RANK"})
    if (std::getenv(name)) return true;
  return false;
}

MpiGroup::MpiGroup() {
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
  MPI_Comm here;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &here);
  MPI_Comm_size(here, &here_);
  MPI_Comm_free(&here);
}

void MpiGroup::sum(inversion::CompensatedVector& values) const {
  // Rank 0 adds the other ranks' pairs to its own in rank order, as compensated sums.
  const std::size_t n = values.size();
  if (rank_ == 0) {
    inversion::CompensatedVector other(n);
    for (int r = 1; r < size_; ++r) {
      for (std::size_t at = 0; at < n; at += kPiece) {
        const int count = int(std::min(kPiece, n - at));
        MPI_Recv(other.hi.data() + at, count, MPI_DOUBLE, r, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Recv(other.lo.data() + at, count, MPI_DOUBLE, r, 1, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      }
      values.add(other);
    }
  } else {
    for (std::size_t at = 0; at < n; at += kPiece) {
      const int count = int(std::min(kPiece, n - at));
      MPI_Send(values.hi.data() + at, count, MPI_DOUBLE, 0, 0, MPI_COMM_WORLD);
      MPI_Send(values.lo.data() + at, count, MPI_DOUBLE, 0, 1, MPI_COMM_WORLD);
    }
  }
  for (std::size_t at = 0; at < n; at += kPiece) {
    const int count = int(std::min(kPiece, n - at));
    MPI_Bcast(values.hi.data() + at, count, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    MPI_Bcast(values.lo.data() + at, count, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  }
}

void MpiGroup::gather_rows(std::span<double> values) const {
  // Data vectors hold one value per station: far below the int range.
  std::vector<int> counts(static_cast<std::size_t>(size_)), offsets(counts.size());
  for (int r = 0; r < size_; ++r) {
    const auto block = inversion::rows_of(values.size(), r, size_);
    counts[std::size_t(r)] = int(block.count);
    offsets[std::size_t(r)] = int(block.first);
  }
  MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DATATYPE_NULL, values.data(), counts.data(),
                 offsets.data(), MPI_DOUBLE, MPI_COMM_WORLD);
}

void MpiGroup::agree(const std::string& failure) const {
  const int mine = failure.empty() ? size_ : rank_;
  int first_failed = size_;
  MPI_Allreduce(&mine, &first_failed, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  if (first_failed == size_) return;
  std::string message = failure;
  std::uint64_t length = message.size();
  MPI_Bcast(&length, 1, MPI_UINT64_T, first_failed, MPI_COMM_WORLD);
  message.resize(length);
  broadcast_bytes(message.data(), length, first_failed);
  throw std::runtime_error(message);
}

void MpiGroup::broadcast(std::string& bytes) const {
  std::uint64_t length = bytes.size();
  MPI_Bcast(&length, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  bytes.resize(length);
  broadcast_bytes(bytes.data(), length, 0);
}

}  // namespace orvanta::distributed
