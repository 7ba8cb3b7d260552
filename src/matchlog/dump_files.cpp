/*
 * Builds each dump in memory as one string before any of it goes to disk. writeDumps joins the two
 * halves: the text functions only format, and writeFile stores the result, an empty optional
 * meaning success.
 */
#include "matchlog/dump_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "matchlog/statistics_columns.h"

namespace matchlog {
namespace {

std::optional<std::string> writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  const auto failed = [&](const std::string& where) {
    // errno is read before remove, which may change it.
    std::string error = "cannot write dump: " + where + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return error;
  };
  // Binary mode, since text mode may turn the LF of each CR LF into another pair.
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return failed(path);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes the last buffered bytes, so its result counts too; it stands first so that a
  // short write still closes the file.
  if (std::fclose(file) != 0 || !written) return failed(path);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return failed(path);
  return std::nullopt;
}

}  // namespace

std::string dumpText(const PlayerTable& players) {
  std::string text = std::to_string(players.DaddlerCount()) + " Players\r\n\r\n";
  for (int index = 0; index <= players.DaddlerCount(); ++index) {
    const DaddlerType& e = players.entry(index);
    std::string line;
    appendLeftAligned(line, e.Name, 30);
    // The first pair spells out its type because the list's type is deduced from it.
    for (const auto& [field, width] : {std::pair<std::string_view, std::size_t>{e.Status, 8},
                                       {e.IP, 15},
                                       {e.ClientId, 8},
                                       {e.PlayerId, 8}}) {
      line += '|';
      appendRightAligned(line, field, width);
    }
    for (const StatisticsColumn& column : kStatisticsColumns) {
      line += '|';
      appendRightAligned(line, std::to_string(column.of(e)), 3);
    }
    text.append(line).append("\r\n");
  }
  return text;
}

// A slot is 30 + 1 + 15 + 1 + 6 + 1 + 8 = 62 characters plus CR LF, so the text is always 6400
// bytes.
std::string connectingDumpText() {
  // Nothing ever fills the pending connections: 100 blank slots.
  const std::string slot = std::string(30, ' ') + "|" + std::string(15, ' ') + "|" +
                           std::string(6, ' ') + "|" + std::string(8, ' ') + "\r\n";
  std::string text;
  for (int i = 0; i < 100; ++i) text += slot;
  return text;
}

std::optional<std::string> writeDumps(const PlayerTable& players, const std::string& directory) {
  // An empty directory must add no slash, or the files would go to the root.
  const std::string prefix = directory.empty() ? std::string() : directory + "/";
  if (auto error = writeFile(prefix + kDumpFile, dumpText(players))) return error;
  return writeFile(prefix + kConnectingDumpFile, connectingDumpText());
}

}  // namespace matchlog
