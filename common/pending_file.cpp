#include "common/pending_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <random>
#include <string>
#include <system_error>

namespace orvanta::common {
namespace {

namespace fs = std::filesystem;

const std::string kTemporaryMark = ".tmp-";

// Only a missing or a regular file is replaced: renaming over a device, a pipe or a folder
// would remove it rather than write to it.
bool replaceable(const fs::path& target) {
  std::error_code ec;
  const auto type = fs::status(target, ec).type();
  return type == fs::file_type::not_found || type == fs::file_type::regular;
}

// The name only has to be free: O_EXCL refuses one that is taken (or planted), and another
// is drawn.
std::string random_suffix() {
  static constexpr char kSymbols[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 draw{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kSymbols - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kSymbols[pick(draw)];
  return suffix;
}

// Whether `path` still names the file open as `fd` (not removed, nor replaced by another).
bool names_file(const fs::path& path, int fd) {
  struct stat by_name {};
  struct stat by_descriptor {};
  return ::lstat(path.c_str(), &by_name) == 0 && ::fstat(fd, &by_descriptor) == 0 &&
         by_name.st_dev == by_descriptor.st_dev && by_name.st_ino == by_descriptor.st_ino;
}

// Creates and locks a new file named `stem` and a free suffix; -1 when none can be made. A
// file system without locks leaves the file unlocked rather than unwritable.
int create_locked(const std::string& stem, fs::path& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = stem + random_suffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Until the lock is taken, a cleaner may find the new file unlocked and remove it.
    if (::flock(fd, LOCK_EX) != 0 || names_file(name, fd)) {
      made = name;
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

}  // namespace

PendingFile::PendingFile(fs::path target) : target_(std::move(target)) {
  if (!replaceable(target_)) {
    out_.setstate(std::ios::failbit);
    return;
  }
  remove_abandoned_temporaries(target_);
  lock_ = create_locked(target_.string() + kTemporaryMark, temporary_);
  if (lock_ < 0) return;
  // The stream closes its own descriptor when written; the lock stays with lock_ until the
  // file is moved over its target.
  const int fd = ::fcntl(lock_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  auto buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out);
  if (!buffer->is_open()) {
    ::close(fd);
    return;
  }
  buffer_ = std::move(buffer);
  out_.rdbuf(buffer_.get());
}

PendingFile::~PendingFile() {
  out_.rdbuf(nullptr);
  buffer_.reset();
  if (!temporary_.empty() && names_file(temporary_, lock_)) ::unlink(temporary_.c_str());
  if (lock_ >= 0) ::close(lock_);
}

bool PendingFile::written() {
  if (!buffer_) return false;
  out_.flush();
  if (buffer_->close() == nullptr) out_.setstate(std::ios::badbit);
  return !out_.fail();
}

bool PendingFile::commit() {
  if (temporary_.empty()) return false;
  std::error_code ec;
  fs::rename(temporary_, target_, ec);
  if (ec) return false;
  temporary_.clear();
  ::close(lock_);
  lock_ = -1;
  return true;
}

void remove_abandoned_temporaries(const fs::path& target) {
  if (target.filename().empty()) return;
  const std::string prefix = target.filename().string() + kTemporaryMark;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename().string().rfind(prefix, 0) != 0) continue;
    // A link or a pipe of that name is nobody's temporary file: it stays. Opened for writing,
    // as network file systems lock nothing else.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_file(path, fd))
      ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace orvanta::common
