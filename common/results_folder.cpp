#include "common/results_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_set.h"

namespace orvanta::common {

ResultsFolder::ResultsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
  // Never through a link, and never waiting on a pipe planted under its name. Network file
  // systems lock only what is open for writing; elsewhere a lock file that another user made
  // and that this one can only read serves too.
  constexpr int kHow = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(lock_file().c_str(), O_RDWR | kHow, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(lock_file().c_str(), O_RDONLY | kHow, 0666);
  if (fd < 0) {
    error_ = {errno, std::generic_category()};
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = {errno, std::generic_category()};
    ::close(fd);
    return;
  }
  lock_ = fd;
  recover_staging_folders(folder_);
}

ResultsFolder::~ResultsFolder() {
  if (lock_ >= 0) ::close(lock_);
}

std::filesystem::path ResultsFolder::lock_file() const { return folder_ / ".orvanta-lock"; }

}  // namespace orvanta::common
