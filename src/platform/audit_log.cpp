#include "platform/audit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/private_file.h"

namespace platform {
namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

int openForAppend(const std::string& path) {
  makeParentDirectories(path);  // the first entry may come before the settings are saved
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string localTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 64> text{};
  return std::string(text.data(),
                     std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %z", &local));
}

std::optional<std::string> AuditLog::append(std::string_view entry) {
  std::string line = TimeStamp ? TimeStamp() : std::string();
  line.append(" ").append(entry).append("\n");

  int fd = openForAppend(path_);
  if (fd < 0) return systemReason(errno);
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
    fd = openForAppend(path_);
    if (fd < 0) return systemReason(errno);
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
