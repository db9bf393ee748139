#include "pending_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace orvanta::common {

namespace {

const std::string kTemporaryMark = ".tmp-";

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
      temporary_(target_.string() + kTemporaryMark + std::to_string(current_process())) {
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

long current_process() { return long(::getpid()); }

bool process_ended(long pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

void remove_abandoned_temporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + kTemporaryMark;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    std::error_code ignored;
    if (*end == '\0' && process_ended(pid)) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace orvanta::common
