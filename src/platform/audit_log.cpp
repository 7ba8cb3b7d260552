#include "platform/audit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/escaped_text.h"
#include "platform/private_file.h"

namespace platform {
namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

// Opened without following a link, and without waiting for a reader should a FIFO be there.
// A link or anything but a regular file is refused: a planted one would have us write, and
// change the mode of, a file elsewhere.
int openForAppend(const std::string& path, std::string& refusal) {
  makeParentDirectories(path);  // the first entry may come before the settings are saved
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                0600);
  } while (fd < 0 && errno == EINTR);
  const int error = errno;
  struct stat status {};
  if (fd >= 0 ? ::fstat(fd, &status) != 0 : ::lstat(path.c_str(), &status) != 0) {
    refusal = systemReason(fd >= 0 ? errno : error);
  } else if (S_ISLNK(status.st_mode)) {
    refusal = "refused: it is a symbolic link";
  } else if (S_ISDIR(status.st_mode)) {
    refusal = systemReason(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    refusal = "refused: it is not a regular file";
  } else if (fd < 0) {
    refusal = systemReason(error);
  }
  if (refusal.empty()) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

std::optional<std::string> AuditLog::append(std::string_view entry) {
  std::string line = TimeStamp ? TimeStamp() : std::string();
  // Escaped, so that an entry stays one line and shows what was sent.
  if (const std::string subject = Subject ? Subject() : std::string(); !subject.empty()) {
    line.append(" ").append(escapeControlBytes(subject));
  }
  line.append(" ").append(escapeControlBytes(entry)).append("\n");

  std::string refusal;
  int fd = openForAppend(path_, refusal);
  if (fd < 0) return refusal;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return systemReason(error);
  }
  const auto size = static_cast<std::int64_t>(status.st_size);
  if (size > 0 && size + static_cast<std::int64_t>(line.size()) > kRotateBytes) {
    ::close(fd);
    if (::rename(path_.c_str(), rotatedPath().c_str()) != 0) return systemReason(errno);
    fd = openForAppend(path_, refusal);
    if (fd < 0) return refusal;
  }
  // The mode is stated whatever the umask, and for a file that was there before.
  if (::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    return systemReason(error);
  }
  std::FILE* file = ::fdopen(fd, "a");
  if (!file) {
    const int error = errno;
    ::close(fd);
    return systemReason(error);
  }
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  const int writeError = errno;
  if (std::fclose(file) != 0) return systemReason(errno);
  if (!written) return systemReason(writeError);
  return std::nullopt;
}

}  // namespace platform
