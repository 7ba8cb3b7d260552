#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// mkdir -p with mode 0700; a component that exists (as anything) is left to the later steps,
// which then fail with the precise reason.
void makeParentDirectories(const std::string& path) {
  const std::string parent = parentOf(path);
  for (std::size_t at = 1; at <= parent.size(); ++at) {
    if (at == parent.size() || parent[at] == '/') {
      ::mkdir(parent.substr(0, at).c_str(), 0700);
    }
  }
}

FileRead readWholeFile(const std::string& path) {
  FileRead result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.status = errno == ENOENT ? FileRead::Status::missing : FileRead::Status::failed;
    if (result.status == FileRead::Status::failed) result.reason = systemReason(errno);
    return result;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.status = FileRead::Status::failed;
      result.reason = systemReason(errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  result.status = FileRead::Status::read;
  return result;
}

std::optional<std::string> writePrivateFile(const std::string& path, std::string_view bytes) {
  makeParentDirectories(path);
  std::string temporary = path + ".tmp-XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return systemReason(errno);
  temporary.assign(pattern.data());

  auto fail = [&](int error, bool open) -> std::optional<std::string> {
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return systemReason(error);
  };
  // mkostemp creates 0600 already; fchmod states it for any libc.
  if (::fchmod(fd, 0600) != 0) return fail(errno, true);
  if (!writeAll(fd, bytes)) return fail(errno, true);
  // Flushed before the rename, so a crash cannot leave an empty file under the real name.
  if (::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno, false);

  const int directory = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);  // best effort: the rename itself has succeeded
    ::close(directory);
  }
  return std::nullopt;
}

}  // namespace platform
