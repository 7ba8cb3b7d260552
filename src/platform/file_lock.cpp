#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/whole_number.h"

namespace platform {
namespace {

// The process id a holder wrote, when the file holds one.
std::optional<long> pidIn(int fd) {
  char text[32] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return std::nullopt;
  std::string_view digits(text, static_cast<std::size_t>(got));
  while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' '))
    digits.remove_suffix(1);
  const std::optional<std::int32_t> pid = parseWholeNumber(digits);
  if (!pid || *pid <= 0) return std::nullopt;
  return *pid;
}

// Whether fd is still the file at path: a holder that gave its lock up removed the file it
// locked, and a lock on that removed file would keep nobody out.
bool stillThere(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

FileLock FileLock::take(const std::string& lockPath) {
  FileLock lock;
  lock.path_ = lockPath;
  // A few tries: each one lost means a holder removed the file just as we opened it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      lock.reason_ = std::strerror(errno);
      return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        lock.status_ = Status::heldByOther;
        lock.holderPid_ = pidIn(fd);
      } else {
        lock.reason_ = std::strerror(error);
      }
      ::close(fd);
      return lock;
    }
    if (!stillThere(fd, lockPath)) {
      ::close(fd);
      continue;
    }
    // A holder that cannot write its id holds the lock all the same; a program it keeps out
    // then names no process.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool named =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    lock.status_ = Status::held;
    lock.fd_ = fd;
    return lock;
  }
  lock.reason_ = "the lock file keeps being replaced";
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept {
  *this = std::move(other);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    status_ = other.status_;
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    holderPid_ = other.holderPid_;
    reason_ = std::move(other.reason_);
    other.status_ = Status::failed;
  }
  return *this;
}

FileLock::~FileLock() {
  release();
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked: whoever opens the name next makes a new file and locks that.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
