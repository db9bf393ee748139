#include "pending_file.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace orvanta::common {

// The process number keeps two runs in one folder from writing the same temporary file.
PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)),
      temporary_(target_.string() + ".tmp-" + std::to_string(::getpid())),
      out_(temporary_, std::ios::trunc) {}

PendingFile::~PendingFile() {
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

bool PendingFile::written() {
  out_.close();
  return !out_.fail();
}

bool PendingFile::commit() {
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) return false;
  temporary_.clear();
  return true;
}

}  // namespace orvanta::common
