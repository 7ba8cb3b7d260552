/*
 * Reads whole files, and replaces them by filling a temporary file beside the target, flushing it
 * and renaming it over the target. Sharing the target's directory keeps the rename within one file
 * system, where it is atomic. The cleanup of leftovers recognises a temporary by the shape of its
 * name, so that check and the pattern given to mkostemp must change together.
 */
#include "platform/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {
namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

// "a" gives ".", "/a" gives "/" and "/etc/a" gives "/etc". The result is never empty, so it can be
// opened as a directory as it stands.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write may take fewer bytes than it is given, so the view shrinks by what was taken until nothing
// is left. On false, errno still holds the reason, and the caller reads it.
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

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;  // the XXXXXX of mkostemp

bool isTemporaryOf(std::string_view name, std::string_view base) {
  // For the base "keys" the name must have 4 + 5 + 6 = 15 characters, as "keys.tmp-a1B2c3" has.
  // Settling the length first keeps the substr calls below in range.
  if (name.size() != base.size() + kTemporaryMark.size() + kTemporaryLetters) return false;
  if (!name.starts_with(base) || name.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  for (const char c : name.substr(base.size() + kTemporaryMark.size())) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

}  // namespace

// mkdir -p with mode 0700; a component that exists (as anything) is left to the later steps,
// which then fail with the precise reason.
void makeParentDirectories(const std::string& path) {
  const std::string parent = parentOf(path);
  // Starting at 1 steps over a leading slash, which would otherwise give an empty name. For the
  // parent "/a/b" this makes "/a" at 2 and "/a/b" at 4, outermost first.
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
      // What was read before the error is dropped, so a caller never gets part of a file.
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

void removeLeftoverTemporaries(const std::string& path) {
  const std::string parent = parentOf(path);
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* directory = ::opendir(parent.c_str());
  if (!directory) return;
  // Names are gathered first and removed after the scan, because POSIX leaves open how readdir
  // treats entries removed meanwhile.
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(directory)) {
    if (isTemporaryOf(entry->d_name, base)) leftovers.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  for (const std::string& name : leftovers) {
    const std::string leftover = parent + "/" + name;
    struct stat status {};
    // A link or a folder of that name is not one of ours.
    if (::lstat(leftover.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      ::unlink(leftover.c_str());
    }
  }
}

std::optional<std::string> writePrivateFile(const std::string& path, std::string_view bytes) {
  makeParentDirectories(path);
  std::string temporary = path + ".tmp-XXXXXX";
  // mkostemp writes the chosen letters over the Xs in place, so it needs a writable buffer ending
  // in NUL.
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return systemReason(errno);
  temporary.assign(pattern.data());

  // The error number comes in as an argument, taken before close and unlink can change errno. Pass
  // open as false once close has been called, even if it failed: the descriptor must not be closed
  // twice.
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

  // The new name is an entry in the directory, which has to be flushed itself for the rename to
  // outlast a power loss.
  const int directory = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);  // best effort: the rename itself has succeeded
    ::close(directory);
  }
  return std::nullopt;
}

}  // namespace platform
