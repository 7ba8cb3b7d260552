// A fresh directory for one test's files, removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class ScratchDirectory {
 public:
  // A new directory under parent (for GoogleTest: testing::TempDir()).
  explicit ScratchDirectory(const std::string& parent);
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Files by name inside the directory. readFile of a missing file gives "<missing>".
  void writeFile(std::string_view name, std::string_view bytes) const;
  std::string readFile(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The permission bits, e.g. 0600.
  unsigned mode(std::string_view name) const;
  // Every name in the directory, sorted.
  std::string listing() const;

 private:
  std::string path_;
};

}  // namespace platform
