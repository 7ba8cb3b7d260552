// A lock that keeps a second program off a file: an advisory lock (flock) on a lock file of
// its own, held while the FileLock lives, with the holder's process id in it so that a program
// refused can say who holds it. The system drops the lock when its holder ends, however it
// ends, so a lock file left by a killed program blocks nobody.
#pragma once

#include <optional>
#include <string>

namespace platform {

class FileLock {
 public:
  enum class Status {
    held,         // ours until the object goes
    heldByOther,  // holderPid() names the holder when its lock file says
    failed,       // the lock file cannot be made or locked; reason() says why
  };

  // Takes the lock on lockPath, creating the file (mode 0600) when it is missing; never waits.
  static FileLock take(const std::string& lockPath);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // A held lock is given up and its file removed.
  ~FileLock();

  Status status() const { return status_; }
  std::optional<long> holderPid() const { return holderPid_; }
  const std::string& reason() const { return reason_; }

 private:
  FileLock() = default;
  void release();

  Status status_ = Status::failed;
  int fd_ = -1;
  std::string path_;
  std::optional<long> holderPid_;
  std::string reason_;
};

}  // namespace platform
