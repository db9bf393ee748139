// A result file written next to its final name and moved over it only once complete, so that a
// failed or interrupted write never leaves a half file in place of the previous one. A target
// that exists and is not a regular file (a device, a folder) is never replaced: the stream
// starts failed.
//
// The file beside the target is new (never an existing file, never opened through a link) and
// has a name no other writer holds, in whatever process namespace or on whatever machine it
// runs. Its writer keeps it locked (flock) while it lives; the kernel drops the lock when the
// writer ends in any way, so an unlocked one was left by a killed writer.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

namespace orvanta::common {

class PendingFile {
 public:
  // Removes what killed writers of `target` left beside it (remove_abandoned_temporaries), then
  // creates this writer's file.
  explicit PendingFile(std::filesystem::path target);
  // Removes the temporary file unless commit succeeded.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  std::ostream& stream() { return out_; }
  // Closes the temporary file; false when it could not be created or written completely.
  bool written();
  // Renames the temporary file over the target; false leaves the target as it was.
  bool commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_, temporary_;
  int lock_ = -1;  // the temporary file, open and locked until it is moved or removed
  std::unique_ptr<std::filebuf> buffer_;
  std::ostream out_{nullptr};
};

// Removes the temporary files that writers of `target` killed while writing it left beside it:
// those of PendingFile's naming that no writer locks.
void remove_abandoned_temporaries(const std::filesystem::path& target);

}  // namespace orvanta::common
