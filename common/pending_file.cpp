#include "pending_file.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace orvanta::common {

namespace {

// Only a missing or a regular file is replaced: renaming over a device, a pipe or a folder
// would remove it rather than write to it.
bool replaceable(const std::filesystem::path& target) {
  std::error_code ec;
  const auto type = std::filesystem::status(target, ec).type();
  return type == std::filesystem::file_type::not_found ||
         type == std::filesystem::file_type::regular;
}

}  // namespace

// The process number keeps two runs in one folder from writing the same temporary file.
PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)),
      temporary_(target_.string() + ".tmp-" + std::to_string(::getpid())) {
  if (replaceable(target_)) {
    out_.open(temporary_, std::ios::trunc);
  } else {
    temporary_.clear();
    out_.setstate(std::ios::failbit);
  }
}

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
  if (temporary_.empty()) return false;
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) return false;
  temporary_.clear();
  return true;
}

}  // namespace orvanta::common
