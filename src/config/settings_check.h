// The start-up check of a settings file as a person may have written it: one warning for each
// line that does not do what it seems to (a section or key the program does not read, a flag
// that is neither true nor false, a number that is none), naming the file and the line.
#pragma once

#include <string>
#include <vector>

#include "platform/ini_file.h"

namespace config {

struct FileWarning {
  std::string text;  // "PATH:LINE: ..."
  // rconport or ircserverport holds no port: the program without a window cannot start so.
  bool unusablePort = false;
};

std::vector<FileWarning> checkSettingsFile(const platform::IniFile& file, const std::string& path);

}  // namespace config
