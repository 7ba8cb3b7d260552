/*
 * Owns one file descriptor and writes the bytes to it with plain system calls. open() makes the
 * object, a move hands the descriptor over and leaves -1 behind, and so just one object closes it.
 * Failures come back as the system's text.
 */
#include "app/console_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace app {

std::variant<ConsoleRecording, std::string> ConsoleRecording::open(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::string(std::strerror(errno));
  // A file that was there keeps its mode on open; the recording is private all the same.
  struct stat status {};
  // Only a regular file has its mode changed; a device or pipe named as path keeps its own.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::fchmod(fd, 0600) != 0) {
    // Kept because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::string(std::strerror(error));
  }
  return ConsoleRecording(path, fd);
}

ConsoleRecording::ConsoleRecording(ConsoleRecording&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

ConsoleRecording& ConsoleRecording::operator=(ConsoleRecording&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ConsoleRecording::~ConsoleRecording() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> ConsoleRecording::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    // write may take only part: after 4 of 10 bytes, the next round sends the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

}  // namespace app
