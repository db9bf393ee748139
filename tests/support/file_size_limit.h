// A cap on the size of every file the process writes, for as long as it lives: the way to make
// a write fail part-way (a full disk) in tests that run as root, whom permissions never stop.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace orvanta::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Past the limit a write fails instead of ending the process.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limited = old_limit_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace orvanta::test
